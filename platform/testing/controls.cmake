# The test driver's hands on controls: menus, sliders, check boxes and alerts.
target_sources(kestrova_platform_testing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/control_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_driver.cpp
)
