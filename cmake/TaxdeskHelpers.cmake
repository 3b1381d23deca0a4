# Shared build rules: compiler flags per target, libraries per subsystem folder,
# GoogleTest programs run natively or under Wine, and fuzz targets whose corpora
# replay as ordinary tests.

set(TD_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(TD_SOURCE_ROOT ${TD_SOURCE_ROOT} ABSOLUTE)

set(TD_WARNINGS -Wall -Wextra)

if(TD_TARGET STREQUAL "win32")
  set(TD_WIN32 ON)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(TD_TARGET STREQUAL "native")
  set(TD_WIN32 OFF)
  set(TD_SAN -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(-m32 ${TD_SAN})
  add_link_options(-m32 ${TD_SAN})
elseif(TD_TARGET STREQUAL "fuzz")
  set(TD_WIN32 OFF)
  add_compile_options(-m32 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-m32 -fsanitize=address,undefined)
else()
  message(FATAL_ERROR "TD_TARGET must be win32, native or fuzz")
endif()

include_directories(${TD_SOURCE_ROOT})

# The path of a file as this target's C run time opens it: Z:\... under Wine
# (the host root is drive Z:), the host path natively.
function(td_runtime_path out path)
  if(TD_WIN32)
    string(REPLACE "/" "\\" p "${path}")
    set(${out} "Z:${p}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

# The sources of a folder for this target: foo_win.cpp only for Win32,
# foo_posix.cpp only natively, everything else for both.
function(td_target_sources out dir)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(kept "")
  foreach(f IN LISTS all)
    if(f MATCHES "_win\\.(cpp|c)$" AND NOT TD_WIN32)
      continue()
    endif()
    if(f MATCHES "_posix\\.(cpp|c)$" AND TD_WIN32)
      continue()
    endif()
    list(APPEND kept ${f})
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# td_library(name [DIR dir] [DEPS lib...]): a static library of one folder.
function(td_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS;EXTRA" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  td_target_sources(srcs ${A_DIR})
  add_library(${name} STATIC ${srcs} ${A_EXTRA})
  target_compile_options(${name} PRIVATE ${TD_WARNINGS})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

function(td_add_googletest)
  set(gtest_src /usr/src/googletest)
  if(NOT EXISTS ${gtest_src}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${gtest_src} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(${gtest_src} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endfunction()

# Adds a command as a test; Win32 programs run under Wine in the project's prefix.
function(td_register_test name)
  cmake_parse_arguments(A "" "WORKING_DIRECTORY" "COMMAND" ${ARGN})
  if(NOT A_WORKING_DIRECTORY)
    set(A_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(TD_WIN32)
    add_test(NAME ${name} COMMAND ${TD_SOURCE_ROOT}/tools/wine/run.sh ${A_COMMAND}
             WORKING_DIRECTORY ${A_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600
      ENVIRONMENT "TD_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
  else()
    add_test(NAME ${name} COMMAND ${A_COMMAND} WORKING_DIRECTORY ${A_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
  endif()
endfunction()

# td_program_fonts(target dir): copies the fonts the program ships (Debian's
# Liberation Sans and Sans Narrow, with their licence) into DIR/fonts, as they
# lie beside taxdesk.exe; LoadProgramFonts loads them from there.
function(td_program_fonts target dir)
  set(src /usr/share/fonts/truetype/liberation)
  file(GLOB fonts ${src}/LiberationSans-*.ttf ${src}/LiberationSansNarrow-*.ttf)
  set(outputs "")
  foreach(f IN LISTS fonts)
    get_filename_component(n ${f} NAME)
    add_custom_command(OUTPUT ${dir}/fonts/${n}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${dir}/fonts/${n} DEPENDS ${f} VERBATIM)
    list(APPEND outputs ${dir}/fonts/${n})
  endforeach()
  set(licence /usr/share/doc/fonts-liberation/copyright)
  if(EXISTS ${licence})
    add_custom_command(OUTPUT ${dir}/fonts/LICENSE.txt
      COMMAND ${CMAKE_COMMAND} -E copy ${licence} ${dir}/fonts/LICENSE.txt DEPENDS ${licence} VERBATIM)
    list(APPEND outputs ${dir}/fonts/LICENSE.txt)
  endif()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# td_tests(prefix LIBS lib... [DIR dir]): every tests/NAME_test.cpp of the folder
# becomes the test program PREFIX_NAME_test; NAME_win_test.cpp is Win32 only.
# Each program gets TD_TEST_DATA (its tests/data folder as the run time opens
# it) and TD_TEST_OUT (a scratch folder in the build tree).
function(td_tests prefix)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${A_DIR}/*_test.cpp)
  td_runtime_path(data_dir ${A_DIR}/data)
  set(out_host ${CMAKE_CURRENT_BINARY_DIR}/test-out)
  file(MAKE_DIRECTORY ${out_host})
  td_runtime_path(out_dir ${out_host})
  # As C string literals.
  string(REPLACE "\\" "\\\\" data_dir "${data_dir}")
  string(REPLACE "\\" "\\\\" out_dir "${out_dir}")
  # Every Win32 test program finds the program's fonts beside it.
  if(TD_WIN32)
    td_program_fonts(${prefix}_test_fonts ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  foreach(t IN LISTS tests)
    if(t MATCHES "_win_test\\.cpp$" AND NOT TD_WIN32)
      continue()
    endif()
    get_filename_component(base ${t} NAME_WE)
    set(exe ${prefix}_${base})
    add_executable(${exe} ${t})
    target_compile_options(${exe} PRIVATE ${TD_WARNINGS})
    target_compile_definitions(${exe} PRIVATE
      "TD_TEST_DATA=\"${data_dir}\"" "TD_TEST_OUT=\"${out_dir}\"")
    target_link_libraries(${exe} PRIVATE ${A_LIBS} gmock gtest_main)
    if(TD_WIN32)
      add_dependencies(${exe} ${prefix}_test_fonts)
    endif()
    td_register_test(${exe} COMMAND $<TARGET_FILE:${exe}> --gtest_brief=1)
  endforeach()
endfunction()

# td_fuzz_target(name SOURCE file.cpp CORPUS dir LIBS lib...): in the fuzz build
# a libFuzzer program; in the other builds a program that replays every file of
# the corpus through the same entry point, registered as a test.
function(td_fuzz_target name)
  cmake_parse_arguments(A "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  if(TD_TARGET STREQUAL "fuzz")
    add_executable(fuzz_${name} ${A_SOURCE})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS})
  else()
    add_executable(replay_${name} ${A_SOURCE} ${TD_SOURCE_ROOT}/fuzz/replay_main.cpp)
    target_compile_options(replay_${name} PRIVATE ${TD_WARNINGS})
    target_link_libraries(replay_${name} PRIVATE ${A_LIBS})
    td_runtime_path(corpus ${A_CORPUS})
    td_register_test(replay_${name} COMMAND $<TARGET_FILE:replay_${name}> ${corpus})
  endif()
endfunction()

# td_fuzz_dir(LIBS lib...): every fuzz/NAME_fuzz.cpp of the folder is a fuzz
# target with its corpus in fuzz/corpus/NAME.
function(td_fuzz_dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(t IN LISTS targets)
    get_filename_component(base ${t} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${base})
    td_fuzz_target(${name} SOURCE ${t} CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name}
                   LIBS ${A_LIBS})
  endforeach()
endfunction()

# The project's own wineserver: started before the Win32 tests, ended after them.
function(td_wine_fixture)
  set(env "TD_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
  add_test(NAME wine_server_start COMMAND ${TD_SOURCE_ROOT}/tools/wine/server.sh start)
  add_test(NAME wine_server_stop COMMAND ${TD_SOURCE_ROOT}/tools/wine/server.sh stop)
  set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${env}")
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${env}")
  td_test_printer_fixture()
endfunction()

# The test printer "taxdesk Test PS" (Wine's PostScript driver printing into
# build/win32/test-printer/out.ps), installed by tools/wine/test_printer.cpp
# when the prefix lacks it. A print test is registered with td_print_test.
function(td_test_printer_fixture)
  add_executable(test_printer ${TD_SOURCE_ROOT}/tools/wine/test_printer.cpp)
  target_link_libraries(test_printer PRIVATE winspool)
  add_test(NAME test_printer_install
           COMMAND ${TD_SOURCE_ROOT}/tools/wine/printer.sh $<TARGET_FILE:test_printer>
                   ${TD_SOURCE_ROOT}/tools/wine/taxdesk-test.ppd ${CMAKE_BINARY_DIR}/test-printer)
  set_tests_properties(test_printer_install PROPERTIES FIXTURES_SETUP printer FIXTURES_REQUIRED wine
    RESOURCE_LOCK test-printer ENVIRONMENT "TD_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endfunction()

# td_print_test(test): the test prints on the test printer (one at a time);
# TD_PRINTER_OUT names the printer's output file.
function(td_print_test name)
  td_runtime_path(out ${CMAKE_BINARY_DIR}/test-printer/out.ps)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "wine;printer" RESOURCE_LOCK test-printer
    ENVIRONMENT "TD_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;TD_PRINTER_OUT=${out}")
endfunction()

# td_add_subfolders(): adds every subfolder of the current folder that has a
# CMakeLists.txt, in name order.
function(td_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
