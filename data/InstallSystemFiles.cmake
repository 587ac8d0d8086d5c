# Run by cmake --install: lays the system files out under the prefix known
# only now (cmake --install --prefix ...), with the placeholders naming the
# installed programs. Expects QUORVANE_DATA_SOURCE (this folder),
# QUORVANE_DATA_STAGING (where the filled copies are made) and
# QUORVANE_SYSTEMD_UNIT_DIR (absolute, or relative to the prefix) and
# QUORVANE_VERSION.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(bin "${prefix}/bin")
# Configuration belongs in /etc for a system installation, in the prefix
# for any other.
if(prefix STREQUAL "/usr")
  set(etc "/etc")
else()
  set(etc "${prefix}/etc")
endif()
if(IS_ABSOLUTE "${QUORVANE_SYSTEMD_UNIT_DIR}")
  set(unit_dir "${QUORVANE_SYSTEMD_UNIT_DIR}")
else()
  set(unit_dir "${prefix}/${QUORVANE_SYSTEMD_UNIT_DIR}")
endif()

# Exec lines of systemd and the bus split at blanks; desktop entries quote
# always. A prefix that needs the desktop escapes is refused rather than
# written wrong.
function(exec_command executable out)
  if(executable MATCHES "[ \t]")
    set(${out} "\"${executable}\"" PARENT_SCOPE)
  else()
    set(${out} "${executable}" PARENT_SCOPE)
  endif()
endfunction()
function(desktop_exec executable out)
  if(executable MATCHES "[\"`$\\\\%\n]")
    message(FATAL_ERROR "install prefix ${prefix}: a desktop entry cannot name a program in it")
  endif()
  set(${out} "\"${executable}\"" PARENT_SCOPE)
endfunction()

set(staging "${QUORVANE_DATA_STAGING}")  # a folder of the build tree

# fill(SOURCE DESTINATION NAME [PLACEHOLDER VALUE ...]): the filled copy is
# made in the build tree, then installed, so it is listed in the manifest.
function(fill source destination name)
  file(READ "${QUORVANE_DATA_SOURCE}/${source}" text)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs placeholder value)
    string(REPLACE "${placeholder}" "${value}" text "${text}")
  endwhile()
  file(WRITE "${staging}/${name}" "${text}")
  file(INSTALL DESTINATION "${destination}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       FILES "${staging}/${name}")
endfunction()

exec_command("${bin}/TeskIrWakeward" wakeward)
fill(system/TeskIrWakeward.service.in "${unit_dir}" TeskIrWakeward.service
     @EXEC@ "${wakeward}" @WORKDIR@ /var/lib/quorvane)
fill(dbus/Wakeward.ScheduleProgram.service.in "${prefix}/share/dbus-1/services" Wakeward.ScheduleProgram.service
     @EXEC@ "${wakeward}")
file(MAKE_DIRECTORY "${staging}/system-services")
fill(dbus/Wakeward.ScheduleProgram.system-service.in "${prefix}/share/dbus-1/system-services"
     system-services/Wakeward.ScheduleProgram.service @EXEC@ "${wakeward}")
fill(dbus/Wakeward.ScheduleProgram.conf "${prefix}/share/dbus-1/system.d" Wakeward.ScheduleProgram.conf)
fill(mime/quorvane-teskiepg.xml "${prefix}/share/mime/packages" quorvane-teskiepg.xml)

foreach(entry scheduler "Velmora Scheduler" keywise Keywise kitroster Kitroster teskiepg TeskIEPG)
  list(APPEND entries "${entry}")
endforeach()
while(entries)
  list(POP_FRONT entries name program)
  desktop_exec("${bin}/${program}" exec)
  fill(applications/quorvane-${name}.desktop.in "${prefix}/share/applications" quorvane-${name}.desktop @EXEC@ "${exec}")
endwhile()
desktop_exec("${bin}/Keywise" exec)
fill(applications/quorvane-keywise-tray.desktop.in "${etc}/xdg/autostart" quorvane-keywise-tray.desktop @EXEC@ "${exec}")

fill(machine-defaults.reg "${prefix}/share/quorvane" machine-defaults.reg @PREFIX@ "${prefix}")

# What a Debian package needs of every installation: the terms and the
# history, compressed as the policy asks (no name or time in the header).
file(INSTALL DESTINATION "${prefix}/share/doc/quorvane" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${QUORVANE_DATA_SOURCE}/debian/copyright")
file(READ "${QUORVANE_DATA_SOURCE}/debian/changelog.in" changelog)
string(REPLACE "@VERSION@" "${QUORVANE_VERSION}" changelog "${changelog}")
file(WRITE "${staging}/changelog" "${changelog}")
execute_process(COMMAND gzip -9nf "${staging}/changelog" RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
  message(FATAL_ERROR "gzip ${staging}/changelog failed")
endif()
file(INSTALL DESTINATION "${prefix}/share/doc/quorvane" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${staging}/changelog.gz")
