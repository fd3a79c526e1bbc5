// A C stream that closes itself: the readers of images, bands and arrays hold their files so.
#pragma once

#include <cstdio>
#include <memory>

struct file_closer {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using file_pointer = std::unique_ptr<std::FILE, file_closer>;
