// The game's random source: the generator alone.
#include "rules/random.h"

int NextRandom() {
    return GeneratorRandom();
}
