#!/bin/sh
# Commands under setsid, each in a session of its own: a program, and a shell whose name holds
# spaces and parentheses that starts a program of its own. Each writes its process id to the
# file named by $1.
ids=$1
setsid sleep 600 &
echo $! >> "$ids"
ln -s /bin/sh "sh) 1 (2"
setsid "./sh) 1 (2" -c 'echo $$ >> "$0"; sleep 600 & echo $! >> "$0"; wait' "$ids" &
wait
