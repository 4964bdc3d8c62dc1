# png_image: payload pictures decoded with libpng, checked against
# ImageMagick's decoding of the same files. The test links a fixture
# payload written at build time instead of the shipped one.
find_program(TOLVEX_CONVERT convert)
if(NOT TOLVEX_CONVERT)
  message(WARNING "ImageMagick's convert was not found; test_png_image is not built")
else()
  set(_png_fixtures "${CMAKE_CURRENT_BINARY_DIR}/png_fixtures")
  add_custom_command(OUTPUT "${_png_fixtures}/stamp"
    COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/fixtures/make_png_fixtures" "${_png_fixtures}"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/fixtures/make_png_fixtures"
    COMMENT "Writing the PNG fixtures"
    VERBATIM)
  tolvex_add_payload(png_fixture_payload "${_png_fixtures}/tree"
    DEPENDS "${_png_fixtures}/stamp")

  add_executable(test_png_image test_png_image.cpp)
  target_compile_definitions(test_png_image PRIVATE
    PNG_FIXTURE_REF_DIR="${_png_fixtures}/ref")
  target_link_libraries(test_png_image PRIVATE
    tolvex_png_image png_fixture_payload GTest::gtest_main)
  tolvex_discover_tests(test_png_image)
endif()
