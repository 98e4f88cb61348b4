#!/bin/sh
# A build as users start it from the monitor: the build tool runs four jobs at once, each in a
# process group of its own. The build tool and each job write their process ids to the file
# named by $1. Asked to end, the script takes a moment to clean up, then writes "asked" to
# "$1.asked".
ids=$1
job="$(dirname "$0")/buildjob.sh"
trap 'sleep 0.3; echo asked > "$ids.asked"; exit 143' TERM
cat > build.ninja <<NINJA
rule job
  command = exec /bin/sh '$job' '$ids'
build a: job
build b: job
build c: job
build d: job
NINJA
ninja -j4 &
echo $! >> "$ids"
wait
