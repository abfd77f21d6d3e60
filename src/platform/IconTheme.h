#pragma once

// Icons come from the desktop's theme by their freedesktop names. Without a
// desktop (or with a bare one) Qt names no theme, or only the generic one that
// holds no action or file-type icons: then an installed one is chosen (Adwaita,
// then Breeze), with the program's own small theme "velmora" behind it.
namespace IconTheme {

// Runs once; later calls do nothing.
void use();

} // namespace IconTheme
