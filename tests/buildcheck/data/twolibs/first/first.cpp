/*
 * Returns the constant 1, the number that second() builds on.
 */
#include "first/first.h"

int first()
{
    return 1;
}
