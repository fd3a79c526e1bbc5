// The kestrova executable: the explorer in a real window.
#include "app/kestrova_main.h"

int main(int argc, char **argv) { return kestrova_main(argc, argv); }
