#!/bin/sh
# A build script as users start them from the monitor: a program in the background, one in the
# foreground. Writes the process ids of both to the file named by $1 once both run.
sleep 600 &
echo $! > "$1.part"
sleep 600 &
echo $! >> "$1.part"
mv "$1.part" "$1"
wait
