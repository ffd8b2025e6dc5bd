# The Windows build (included by the top-level CMakeLists.txt when the
# target is Windows): the platform layer's tests with GoogleTest built from
# Debian's sources, and the release archive with the two programs and the
# groundwater example.

# The unit and end-to-end tests of the POSIX build need POSIX themselves;
# on Windows the platform layer's own tests run.
option(KALVORIN_BUILD_WINDOWS_TESTS "Build the platform tests for Windows" OFF)
if(KALVORIN_BUILD_WINDOWS_TESTS)
  set(KALVORIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KALVORIN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_executable(platform_probe tests/platform_probe.cpp)
  add_executable(kalvorin_windows_tests src/platform/platform_test.cpp)
  target_link_libraries(kalvorin_windows_tests PRIVATE kalvorin_core GTest::gtest GTest::gtest_main)
  # Found beside the tests, in the directory they are started from.
  target_compile_definitions(kalvorin_windows_tests PRIVATE KALVORIN_PLATFORM_PROBE_EXE="platform_probe.exe")
  add_dependencies(kalvorin_windows_tests platform_probe)
endif()

# The groundwater example as a Windows user runs it: its files, the model
# gwmodel.exe beside them, and an input file whose command is that model.
set(example_source ${CMAKE_SOURCE_DIR}/examples/groundwater)
file(READ ${example_source}/groundwater.in example_input)
string(REPLACE "# The model is built with the program, into the build tree."
               "# The model, gwmodel.exe, stands beside this file." example_input "${example_input}")
string(REPLACE "\"../../build/default/examples/gwmodel\"" "gwmodel.exe" example_input "${example_input}")
file(WRITE ${CMAKE_BINARY_DIR}/example/groundwater/groundwater.in "${example_input}")
install(FILES ${CMAKE_BINARY_DIR}/example/groundwater/groundwater.in
              ${example_source}/aquifer.tpl ${example_source}/heads.ins
              ${example_source}/flows.ins ${example_source}/heads.cov
        DESTINATION example/groundwater)
install(TARGETS gwmodel DESTINATION example/groundwater)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kalvorin)
set(CPACK_PACKAGE_FILE_NAME kalvorin-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
