#include "champions/champions.h"

namespace tv {

ChampionRecord champions[11];

}  // namespace tv
