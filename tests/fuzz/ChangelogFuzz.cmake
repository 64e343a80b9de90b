# Builds the release-notes reader's fuzz target with clang in a project of its own
# (tests/fuzz), as part of the main build, and runs it for a bounded time as a test.

option(OV_BUILD_FUZZER "Build and run the release-notes reader's fuzz target (needs clang)" ON)
set(OV_FUZZ_BUILD_JOBS 2 CACHE STRING "Parallel jobs for building the fuzz target")
set(OV_FUZZ_SECONDS 20 CACHE STRING "How long the fuzz test runs, in seconds")

if(OV_BUILD_FUZZER)
    find_program(OV_CLANG clang)
    find_program(OV_CLANGXX clang++)

    if(NOT OV_CLANG OR NOT OV_CLANGXX)
        message(FATAL_ERROR "The fuzz target needs clang and libFuzzer: run tools/setup.sh, "
                            "or configure with -DOV_BUILD_FUZZER=OFF")
    endif()

    include(ExternalProject)

    set(fuzz_binary_dir "${CMAKE_BINARY_DIR}/fuzz")
    ExternalProject_Add(changelog_fuzz
        SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}"
        BINARY_DIR "${fuzz_binary_dir}"
        CMAKE_ARGS
            "-DCMAKE_C_COMPILER=${OV_CLANG}"
            "-DCMAKE_CXX_COMPILER=${OV_CLANGXX}"
            -DCMAKE_BUILD_TYPE=RelWithDebInfo
            "-DOV_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        BUILD_COMMAND ${CMAKE_COMMAND} --build "${fuzz_binary_dir}" --parallel ${OV_FUZZ_BUILD_JOBS}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS "${fuzz_binary_dir}/changelog_fuzz")

    add_test(NAME changelog_fuzz
        COMMAND "${CMAKE_CURRENT_LIST_DIR}/run-fuzz.sh" "${fuzz_binary_dir}/changelog_fuzz" ${OV_FUZZ_SECONDS}
                "${CMAKE_CURRENT_LIST_DIR}/corpus" "${CMAKE_CURRENT_LIST_DIR}/changelog.dict"
                "${fuzz_binary_dir}/artifacts")
    # It keeps every core it gets busy for its whole run: alone, it cannot starve the
    # window tests.
    set_tests_properties(changelog_fuzz PROPERTIES LABELS fuzz TIMEOUT 180 RUN_SERIAL ON)
endif()
