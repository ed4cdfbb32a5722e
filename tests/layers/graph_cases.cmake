# The graph check: a cycle is refused with its path, a use of an undeclared
# library is named, and a sound graph gives each folder what its library
# reaches, its own library's folders included.
cmake_minimum_required(VERSION 3.25)
include(${LAYERS_MODULE})

function(expect_problem want)
  korvane_layer_problem(problem)
  if(NOT problem STREQUAL want)
    message(FATAL_ERROR "expected the problem '${want}', got '${problem}'")
  endif()
  korvane_layer_reset()
endfunction()

korvane_layer_declare(core USES ships)
korvane_layer_declare(ships DIRS players weapons USES core)
expect_problem("dependency cycle core -> ships -> core")

korvane_layer_declare(core)
korvane_layer_declare(ships DIRS players weapons USES core)
korvane_layer_declare(bosses USES ships)
korvane_layer_declare(modes USES bosses)
korvane_layer_declare(app USES modes core)
korvane_layer_declare(music USES app)
korvane_layer_declare(loop USES music)
set_property(GLOBAL APPEND PROPERTY KORVANE_LAYER_ships_USES loop)
expect_problem("dependency cycle ships -> loop -> music -> app -> modes -> bosses -> ships")

korvane_layer_declare(core)
korvane_layer_declare(modes USES core shell)
expect_problem("'modes' uses 'shell', which is not declared")

korvane_layer_declare(core)
korvane_layer_declare(ships DIRS players weapons USES core)
korvane_layer_declare(online USES core)
korvane_layer_declare(modes USES ships online)
korvane_layer_check(${WORK}/graph_layers.txt)
file(READ ${WORK}/graph_layers.txt written)
set(want "core: core\nplayers: players weapons core\nweapons: players weapons core\nonline: online core\nmodes: modes players weapons core online\n")
if(NOT written STREQUAL want)
  message(FATAL_ERROR "expected the folders' uses\n${want}got\n${written}")
endif()
