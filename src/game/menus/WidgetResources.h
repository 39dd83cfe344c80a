// The resources the widgets look up by name: frame textures, their frames as quads,
// and the click sound. A missing name or frame index ends the program.
#pragma once

#include <string>

class Quad;
class Texture;

Texture* findTexture(const std::string& name);
// A frame registered on its own, "name:index".
Quad* findFrame(const std::string& name);
// Frame `index` of the texture, checked against its frame list.
Quad* textureFrame(Texture* texture, int index);
// "mouseClick" once.
void playClickSound();
