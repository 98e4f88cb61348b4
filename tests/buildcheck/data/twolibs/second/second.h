/*
 * Declares second(), whose result is one more than that of first().
 */
#pragma once

int second();
