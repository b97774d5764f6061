# Lays programs and shared libraries into the stage's program folder so that the stage stands
# alone: every shared library they need from this build is copied beside them, and every
# copy gets the run path $ORIGIN, so nothing resolves into the build tree and the stage may
# move. Run in script mode:
#   cmake -DDEST=<folder> -DBUILD_LIBS=<the build's library folder> "-DFILES=a|b|.." [-DSYSTEM=<the stage's system folder>] -P stage_files.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT DEST OR NOT BUILD_LIBS OR NOT FILES)
  message(FATAL_ERROR "stage_files.cmake needs DEST, BUILD_LIBS and FILES")
endif()
string(REPLACE "|" ";" FILES "${FILES}")
file(MAKE_DIRECTORY ${DEST})
file(REAL_PATH ${BUILD_LIBS} build_libs)

set(executables)
set(libraries)
foreach(f IN LISTS FILES)
  if(f MATCHES "\\.so(\\.[0-9.]+)?$")
    list(APPEND libraries ${f})
  else()
    list(APPEND executables ${f})
  endif()
endforeach()
# The libraries of this build the staged files need, directly or through each other.
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${executables}
  LIBRARIES ${libraries}
  DIRECTORIES ${build_libs}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  POST_EXCLUDE_REGEXES "^/lib/" "^/lib64/" "^/usr/")
set(wanted ${FILES})
foreach(dep IN LISTS resolved)
  file(REAL_PATH "${dep}" dep)
  cmake_path(IS_PREFIX build_libs "${dep}" NORMALIZE inside)
  if(inside)
    list(APPEND wanted ${dep})
  endif()
endforeach()
list(REMOVE_DUPLICATES wanted)

foreach(src IN LISTS wanted)
  cmake_path(GET src FILENAME name)
  set(dst ${DEST}/${name})
  # A copy carries its own run path, so it differs from its source: compare times instead.
  if(NOT EXISTS ${dst} OR ${src} IS_NEWER_THAN ${dst})
    file(COPY_FILE ${src} ${dst})
    # A file that needs no library of this build has no run path to replace.
    unset(runpath)
    unset(rpath)
    file(READ_ELF ${dst} RUNPATH runpath RPATH rpath)
    if(runpath OR rpath)
      file(RPATH_SET FILE ${dst} NEW_RPATH "$ORIGIN")
    endif()
  endif()
endforeach()

# Copies that a start of the program installed into the stage's system folder are refreshed
# from the program folder: the installing start copies a component only when it is newer than
# the system folder's copy, and a start on this stage installs once, so without this a stage
# rebuilt after it has run would keep loading the components of the earlier build.
if(SYSTEM AND IS_DIRECTORY ${SYSTEM})
  file(GLOB installed LIST_DIRECTORIES false ${SYSTEM}/*)
  foreach(copy IN LISTS installed)
    cmake_path(GET copy FILENAME name)
    if(EXISTS ${DEST}/${name})
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DEST}/${name} ${copy} RESULT_VARIABLE differs)
      if(differs)
        file(COPY_FILE ${DEST}/${name} ${copy})
      endif()
    endif()
  endforeach()
endif()
