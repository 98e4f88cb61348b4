/*
 * Declares first(), which takes no input and returns a number.
 */
#pragma once

int first();
