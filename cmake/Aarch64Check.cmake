# wp_aarch64_check(TARGET DIR): every .cpp and .h under DIR must compile for aarch64. Clang checks
# each file alone (syntax and types, no code generated) against Debian's arm64 C and C++ headers, with
# the include paths and definitions that TARGET is built with, pkg-config's among them. One stamp per
# file, with the file's includes as dependencies, so a build rechecks only what changed. The check is
# part of the default build of a developer's tree (BUILD_TESTING), so the test command runs it.
#
# Library headers come from the host. They are the same for every architecture except glibconfig.h
# under the host's multiarch folder; on an LP64 little-endian host it holds the same sizes, limits and
# byte order as arm64's (the one difference, how va_list is copied, touches nothing that compiles
# here). On any other host the check is left out.
option(WP_AARCH64_CHECK "Check that the graphics layer compiles for aarch64" ${BUILD_TESTING})

function(wp_aarch64_check target dir)
    if(NOT WP_AARCH64_CHECK)
        return()
    endif()
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8 OR NOT CMAKE_CXX_BYTE_ORDER STREQUAL "LITTLE_ENDIAN")
        message(STATUS "aarch64 check left out: this host's library headers do not describe aarch64")
        return()
    endif()
    find_program(WP_CLANGXX clang++)
    if(NOT WP_CLANGXX)
        message(FATAL_ERROR "The aarch64 check needs clang++ (scripts/install-deps installs it)")
    endif()
    set(flags --target=aarch64-linux-gnu -fsyntax-only -std=c++20 -x c++ -Wall -Wextra -Wpedantic
              -Wno-pragma-once-outside-header)
    if(WP_WARNINGS_AS_ERRORS)
        list(APPEND flags -Werror)
    endif()
    if(NOT WP_AARCH64_HEADERS_FOUND)
        set(probe ${CMAKE_CURRENT_BINARY_DIR}/aarch64-check/probe.cpp)
        file(WRITE ${probe} "#include <vector>\n#include <cmath>\n")
        execute_process(COMMAND ${WP_CLANGXX} ${flags} ${probe} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "The aarch64 check needs Debian's arm64 C and C++ headers "
                                "(libc6-dev-arm64-cross, libstdc++-12-dev-arm64-cross; scripts/install-deps "
                                "installs them)")
        endif()
        set(WP_AARCH64_HEADERS_FOUND ON CACHE INTERNAL "")
    endif()

    # The target's include folders (some of them host folders such as /usr/include/x86_64-linux-gnu)
    # come after the arm64 system headers, so that the C library is always arm64's.
    set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
    list(APPEND flags -I${PROJECT_SOURCE_DIR} -I${PROJECT_BINARY_DIR}/generated
                      "-idirafter$<JOIN:${includes},$<SEMICOLON>-idirafter>"
                      "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},$<SEMICOLON>-D>>")

    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    set(stamps)
    foreach(file ${files})
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${file})
        set(stamp ${CMAKE_CURRENT_BINARY_DIR}/aarch64-check/${name}.stamp)
        get_filename_component(stampFolder ${stamp} DIRECTORY)
        file(MAKE_DIRECTORY ${stampFolder})
        add_custom_command(
            OUTPUT ${stamp}
            COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/Aarch64CheckFile.cmake --
                    ${name} ${stamp} ${WP_CLANGXX} ${flags} -MD -MF ${stamp}.d -MT ${stamp} ${file}
            DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/Aarch64CheckFile.cmake
            DEPFILE ${stamp}.d
            COMMENT "Checking ${name} for aarch64"
            COMMAND_EXPAND_LISTS VERBATIM)
        list(APPEND stamps ${stamp})
    endforeach()
    add_custom_target(${target}_aarch64_check ALL DEPENDS ${stamps})
endfunction()
