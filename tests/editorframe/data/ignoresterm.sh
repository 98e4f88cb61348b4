#!/bin/sh
# A script that ignores the request to end, as does what it starts. Writes the process id of
# what it starts to the file named by $1.
trap '' TERM
sleep 600 &
echo $! >> "$1"
wait
