# scrubla_module(LIB [DEPS lib...])
# Builds every .cpp of the calling folder into the static library LIB (engine folders
# are eng_*, game folders scr_*). Headers are included from src/:
#     #include "engine/core/GameObject.h"
function(scrubla_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY SCRUBLA_LIBS ${name})
endfunction()

# scrubla_tests(NAME [GAME] [DEPS lib...] [ENV var=value...])
# One GoogleTest binary test_NAME from every .cpp of the calling folder; each test case
# becomes a ctest entry. SCRUBLA_SOURCE_DIR and SCRUBLA_BUILD_DIR are defined for
# fixtures and built content (SCRUBLA_BUILD_DIR "/content"). GAME: tests of the game's
# folders, each run in a game context of its own (tests/support/GameSession.cpp).
function(scrubla_tests name)
  cmake_parse_arguments(T "GAME" "" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(T_GAME)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/support/GameSession.cpp)
    list(APPEND T_DEPS scr_shared)
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE
    SCRUBLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SCRUBLA_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(test_${name} content)
  include(GoogleTest)
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;${T_ENV}")
endfunction()
