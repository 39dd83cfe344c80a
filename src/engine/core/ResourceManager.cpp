/*
 * Keeps two maps in step, name to resource and resource to name, so that lookups work in both
 * directions.
 */
#include "engine/core/ResourceManager.h"

#include "engine/core/ErrorManager.h"

QEL_IMPLEMENT_CLASS(ResourceManager)

ResourceManager::ResourceManager() { QEL_LOG("Starting..."); }

ResourceManager::~ResourceManager() { QEL_LOG("Destroying %d resources.", resourceCount); }

void ResourceManager::addResource(const std::string& name, QelBase* resource) {
    if (map.count(name) != 0) qelAssertFailed("map.find(key)==map.end()", QEL_FUNC, __FILE__, __LINE__);
    map.emplace(name, resource);
    // try_emplace keeps an existing entry: a resource added as "a" and then "b" is found under
    // both names, but nameOf gives "a".
    resourceNames.try_emplace(resource, name);
    ++resourceCount;
}

QelBase* ResourceManager::find(const std::string& name, bool mustExist) const {
    const auto it = map.find(name);
    if (it != map.end()) return it->second;
    if (mustExist) QEL_ERROR("Could not find resource '%s'.", name.c_str());
    return nullptr;
}

std::string ResourceManager::nameOf(const QelBase* resource) const {
    if (!resource) return std::string();
    const auto it = resourceNames.find(resource);
    return it != resourceNames.end() ? it->second : std::string();
}
