#!/bin/sh
# A script whose background part, asked to end, starts one more program and ends at once: that
# program loses its parent while the script is being stopped. Writes the process ids of what it
# starts to the file named by $1.
ids=$1
(
    trap 'sleep 600 & echo $! >> "$ids"; exit 0' TERM
    sleep 600 &
    echo $! >> "$ids"
    wait
) &
wait
