#pragma once

// The resources both Windows programs carry, by the numbers the resource script and the code
// share. The first icon group is also the one Explorer and the Start menu show for the file.
#define TAMRIN_ICON_ID 1
