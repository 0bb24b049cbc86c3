#!/usr/bin/env bash
# Fails, naming each file and line, when code above the platform layer includes
# an operating-system or third-party header. The build's guard folder catches
# the toolkit, X, font and sound headers at compile time; this also catches the
# OS headers (POSIX and Linux), which system headers include themselves and so
# cannot be stubbed. The headless tests (tests/unit and the helpers of
# tests/support outside its x11/ folder) keep to the same rule; tests/x11 and
# bench/ drive the real system and are exempt.
set -u
cd "$(dirname "$0")/.."
dirs=(util gauge panels framework surface dialogs shell tools tests/unit tests/support)
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(FL/|X11/|ft2build|freetype/|fontconfig/|alsa/|sndfile|curl/|linux/|sys/|asm/|unistd\.h|fcntl\.h|spawn\.h|dirent\.h|signal\.h|poll\.h|dlfcn\.h|pthread\.h|termios\.h|pwd\.h|grp\.h|sched\.h|semaphore\.h|mqueue\.h|syslog\.h|wait\.h|time\.h)'
existing=()
for d in "${dirs[@]}"; do [ -d "$d" ] && existing+=("$d"); done
hits=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "${existing[@]}" 2>/dev/null | grep -v '^tests/support/x11/')
if [ -n "$hits" ]; then
  echo "These files include platform headers; move the code behind platform/ (ui, graphics, os, x11, audio, fonts, net):"
  echo "$hits"
  exit 1
fi
# Drawing, the OS services, fonts and sound lie below the window layer: none of
# them may include platform/ui (the root object they share is platform/object.h).
hits=$(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/ui/' \
  platform/graphics platform/os platform/fonts platform/audio 2>/dev/null)
if [ -n "$hits" ]; then
  echo "These files of the lower rooms include the window layer (platform/ui):"
  echo "$hits"
  exit 1
fi
# The headless tests also reach the process, its environment and the shell
# only through platform/os and tests/support (C headers declare these calls
# too, so the header check alone does not see them).
calls='(^|[^.>:_[:alnum:]])(std::)?(setenv|unsetenv|putenv|getpid|getppid|getuid|fork|execv[pe]?|chdir|getcwd|chmod|mkdtemp|mkfifo|popen|system|kill|waitpid)[[:space:]]*\('
hits=$(grep -rnE --include='*.cpp' --include='*.h' "$calls" tests/unit 2>/dev/null | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//')
if [ -n "$hits" ]; then
  echo "These tests call the system directly; use platform/os (process.h) or tests/support (run.h, fixturetree.h):"
  echo "$hits"
  exit 1
fi
echo "layering: no OS or third-party header above the platform layer, no window layer below it"
