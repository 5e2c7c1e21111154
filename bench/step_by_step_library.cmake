# The step-by-step run: a yardstick for the benchmarks, linked by them and by
# the test that keeps it equal to the core. Included from bench/ and from
# tests/equivalence/, whichever comes first defines it, so the test builds
# also when the benchmarks are switched off.
if(NOT TARGET grouping_step_by_step)
    add_library(grouping_step_by_step STATIC ${CMAKE_CURRENT_LIST_DIR}/step_by_step_run.cpp)
    target_link_libraries(grouping_step_by_step PUBLIC grouping_core)
    # The balance test reads the hardware's exception flags: keep IEEE semantics.
    target_compile_options(grouping_step_by_step PRIVATE -fno-fast-math -ffp-contract=off)
endif()
