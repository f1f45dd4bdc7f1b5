// Built by the layer tests with the include path of one folder's library: an include from a
// folder above it must not be found.
#include WARMEX_FALSCH
