# Reader, search and page-viewer windows over small books of their own.
add_library(windows_fixture STATIC windows_fixture.h windows_fixture.cpp windows_main.cpp)
target_link_libraries(windows_fixture PUBLIC shell Qt6::Test GTest::gtest ZLIB::ZLIB)

foreach(name book search html)
  add_executable(windows_${name}_tests ${name}_test.cpp)
  target_link_libraries(windows_${name}_tests PRIVATE windows_fixture)
  hafez_test_defaults(windows_${name}_tests)
  hafez_gui_test(windows_${name}_tests)
endforeach()

# The page viewer is also tried in a program bound with bookpack.
add_dependencies(windows_html_tests bookpack)
target_compile_definitions(windows_html_tests PRIVATE HAFEZ_BOOKPACK="$<TARGET_FILE:bookpack>")
