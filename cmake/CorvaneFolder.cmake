# corvane_folder_libraries(<name> [DEPS ...] [GUI_DEPS ...])
# Builds the sources of the folder and its subfolders into two static
# libraries: <name> from the sources that need no display, and <name>_gui
# from the window sources (see corvane_split_window_sources). The unit-only
# build leaves the window library out.
# corvane_split_window_sources(<files> <ending> <pure var> <gui var>)
# Window sources are named *Dlg, *Dialog, *Wnd, *Ctrl, *Button, *View,
# *App or *Splash followed by <ending>, start with Wx or hold "Window".
function(corvane_split_window_sources files ending pure_var gui_var)
  string(REPLACE "." "\\." ending_re "${ending}")
  set(pure "")
  set(gui "")
  foreach(src IN LISTS files)
    get_filename_component(base ${src} NAME)
    if(base MATCHES "(Dlg|Dialog|Wnd|Ctrl|Button|View|App|Splash)${ending_re}$" OR base MATCHES "^Wx"
       OR base MATCHES "Window")
      list(APPEND gui ${src})
    else()
      list(APPEND pure ${src})
    endif()
  endforeach()
  set(${pure_var} "${pure}" PARENT_SCOPE)
  set(${gui_var} "${gui}" PARENT_SCOPE)
endfunction()

function(corvane_folder_libraries name)
  cmake_parse_arguments(F "" "" "DEPS;GUI_DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER all EXCLUDE REGEX "/ProgramMain\\.cpp$")
  corvane_split_window_sources("${all}" ".cpp" pure gui)
  if(NOT pure)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp "// no sources yet\n")
    set(pure ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  endif()
  add_library(${name} STATIC ${pure})
  target_link_libraries(${name} PUBLIC ${F_DEPS} Threads::Threads)
  if(NOT CORVANE_UNIT_ONLY)
    if(NOT gui)
      file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_gui_empty.cpp "// no sources yet\n")
      set(gui ${CMAKE_CURRENT_BINARY_DIR}/${name}_gui_empty.cpp)
    endif()
    add_library(${name}_gui STATIC ${gui})
    target_link_libraries(${name}_gui PUBLIC ${name} ${F_GUI_DEPS} corvane_wx)
  endif()
endfunction()

# corvane_family(<register function>)
# A device family registers itself with the program: <register function>
# (void(recorder::FamilyRegistry&), defined in the folder's libraries) is
# called at start, in the order the folders declare their families.
function(corvane_family fn)
  set_property(GLOBAL APPEND PROPERTY CORVANE_FAMILIES ${fn})
endfunction()

# corvane_family_list(<target> LIBS ...)
# A library defining recorder::RegisterAllFamilies from the declared families.
function(corvane_family_list target)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  get_property(families GLOBAL PROPERTY CORVANE_FAMILIES)
  set(text "// Made by the build from the families the folders declare.\n")
  string(APPEND text "#include \"recorder/app/FamilyRegistry.h\"\n\nnamespace recorder {\n\n")
  foreach(fn IN LISTS families)
    string(APPEND text "void ${fn}(FamilyRegistry& registry);\n")
  endforeach()
  string(APPEND text "\nvoid RegisterAllFamilies(FamilyRegistry& registry) {\n")
  foreach(fn IN LISTS families)
    string(APPEND text "    ${fn}(registry);\n")
  endforeach()
  string(APPEND text "}\n\n}  // namespace recorder\n")
  set(out ${CMAKE_BINARY_DIR}/generated/RegisteredFamilies.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}")
  add_library(${target} STATIC ${out})
  target_link_libraries(${target} PUBLIC ${F_LIBS})
endfunction()
