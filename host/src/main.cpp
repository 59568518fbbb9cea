/*
 * Hands over to run(), whose result becomes the exit status.
 */
#include "startup.h"

int main() { return kettlebay::run(); }
