// The resources the widgets look up by name: frame textures, their frames as quads,
// and the click sound. A missing name or frame index ends the program.
#pragma once

#include <string>

class QelBase;
class Quad;
struct RuntimeClass;
class Texture;

// A registered resource of that class (or one derived from it); fatal when it names
// another kind, and when the name is not registered unless mustExist is clear (null).
QelBase* findResourceOfClass(const std::string& name, const RuntimeClass* cls, bool mustExist = true);
template <class T>
T* findResourceAs(const std::string& name, bool mustExist = true) {
    return static_cast<T*>(findResourceOfClass(name, T::staticClass(), mustExist));
}

Texture* findTexture(const std::string& name);
// A frame registered on its own, "name:index".
Quad* findFrame(const std::string& name);
// Frame `index` of the texture, checked against its frame list.
Quad* textureFrame(Texture* texture, int index);
// "mouseClick" once.
void playClickSound();
