// The registry of loaded resources (textures and their frames, sounds, music,
// fonts) by unique name, and of each resource's name, so that a resource can travel
// between hosts as its name. It keeps pointers only: whoever registers a resource owns it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/RuntimeClass.h"

class QelBase;

class ResourceManager {
    QEL_DECLARE_ROOT_CLASS(ResourceManager)
public:
    ResourceManager();
    virtual ~ResourceManager(); // deletes no resource

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    std::unordered_map<std::string, QelBase*> map;
    std::unordered_map<const QelBase*, std::string> resourceNames; // the first name of each
    int32_t resourceCount = 0;                                     // registrations made

    // A second registration of a name is fatal, even for the same resource.
    void addResource(const std::string& name, QelBase* resource);
    // A missing name is fatal ("Could not find resource '%s'.") unless mustExist is
    // false, which gives null without a message (names that came from outside).
    QelBase* find(const std::string& name, bool mustExist = true) const;
    // The name of the first registration; empty for an unknown resource or null.
    std::string nameOf(const QelBase* resource) const;
};
