# Helpers that keep the split between the Qt-free cores and the widget layer honest.

set_property(GLOBAL PROPERTY QR_CORE_TARGETS "")

# qr_core_library(NAME SOURCES ... [LINK ...])
# A static library of plain C++. It may link other cores and, where it must, Qt6::Core.
# A static library with the sources' root as its include path, listed under a global
# property so that the checks below find it.
function(qr_listed_library name list sources links)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${links})
    set_property(GLOBAL APPEND PROPERTY ${list} ${name})
endfunction()

function(qr_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    qr_listed_library(${name} QR_CORE_TARGETS "${ARG_SOURCES}" "${ARG_LINK}")
endfunction()

# qr_ui_library(NAME SOURCES ... [LINK ...]): a widget-layer library (moc on).
function(qr_ui_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_LINK})
endfunction()

# qr_gui_library(NAME SOURCES ... [LINK ...] [AUTOMOC])
# A library that draws or fetches with Qt Gui (and Qt Network) but never with widgets: the
# barogram and the map, which the command line draws too.
set_property(GLOBAL PROPERTY QR_GUI_TARGETS "")
function(qr_gui_library name)
    cmake_parse_arguments(ARG "AUTOMOC" "" "SOURCES;LINK" ${ARGN})
    qr_listed_library(${name} QR_GUI_TARGETS "${ARG_SOURCES}" "${ARG_LINK}")
    if(ARG_AUTOMOC)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# qr_front_end_library(NAME SOURCES ... [LINK ...])
# The commands of a front end without a window (the command line): Qt Core, the cores and
# sessions, and Qt Gui only through the drawing libraries of qr_gui_library.
set_property(GLOBAL PROPERTY QR_FRONT_END_TARGETS "")
function(qr_front_end_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    qr_listed_library(${name} QR_FRONT_END_TARGETS "${ARG_SOURCES}" "${ARG_LINK}")
endfunction()

function(_qr_collect_links target out)
    set(seen ${${out}})
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
        set(links "")
    endif()
    get_target_property(ilinks ${target} INTERFACE_LINK_LIBRARIES)
    if(ilinks)
        list(APPEND links ${ilinks})
    endif()
    foreach(l IN LISTS links)
        if(NOT l IN_LIST seen)
            list(APPEND seen ${l})
            if(TARGET ${l} AND l MATCHES "^qr_")
                _qr_collect_links(${l} seen)
            endif()
        endif()
    endforeach()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(qr_check_cores_without_widgets)
    get_property(cores GLOBAL PROPERTY QR_CORE_TARGETS)
    foreach(core IN LISTS cores)
        set(all "")
        _qr_collect_links(${core} all)
        foreach(l IN LISTS all)
            if(l MATCHES "Qt6::(Widgets|Gui)" OR (TARGET ${l} AND l MATCHES "^qr_" AND NOT l IN_LIST cores))
                message(FATAL_ERROR "Core library ${core} links ${l}; cores must stay free of widgets")
            endif()
        endforeach()
    endforeach()
endfunction()

# Drawing libraries and window-less front ends never reach a widget; a front end links Qt
# Gui only through a drawing library, never itself.
function(qr_check_no_widgets_beyond_windows)
    get_property(cores GLOBAL PROPERTY QR_CORE_TARGETS)
    get_property(guis GLOBAL PROPERTY QR_GUI_TARGETS)
    get_property(front_ends GLOBAL PROPERTY QR_FRONT_END_TARGETS)
    foreach(target IN LISTS guis front_ends)
        set(all "")
        _qr_collect_links(${target} all)
        foreach(l IN LISTS all)
            if(l MATCHES "Qt6::Widgets" OR (TARGET ${l} AND l MATCHES "^qr_"
               AND NOT l IN_LIST cores AND NOT l IN_LIST guis))
                message(FATAL_ERROR "${target} links ${l}; it must stay free of widgets")
            endif()
        endforeach()
    endforeach()
    foreach(target IN LISTS front_ends)
        get_target_property(direct ${target} LINK_LIBRARIES)
        foreach(l IN LISTS direct)
            if(l MATCHES "Qt6::Gui")
                message(FATAL_ERROR "${target} links ${l} itself; it draws through a qr_gui_library")
            endif()
        endforeach()
    endforeach()
endfunction()
