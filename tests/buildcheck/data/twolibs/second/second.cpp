/*
 * Adds one to the result of first(), which gives 2.
 */
#include "second/second.h"

#include "first/first.h"

int second()
{
    return first() + 1;
}
