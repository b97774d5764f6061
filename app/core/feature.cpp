#include "app/core/feature.h"

#include <algorithm>

namespace yx::core {

void FeatureRegistry::add(Feature& f, FeatureOrder order) {
    if (entryOf(f) != nullptr) return;
    entries_.push_back({&f, order, false});
}

void FeatureRegistry::remove(Feature& f) {
    std::erase_if(entries_, [&f](const Entry& e) { return e.feature == &f; });
    rebuildTicking();
}

void FeatureRegistry::activate(Feature& f) {
    Entry* e = entryOf(f);
    if (e == nullptr || e->active) return;
    e->active = true;
    rebuildTicking();
    f.activated();
}

void FeatureRegistry::deactivate(Feature& f) {
    Entry* e = entryOf(f);
    if (e == nullptr || !e->active) return;
    e->active = false;
    rebuildTicking();
    f.deactivated();
}

bool FeatureRegistry::active(const Feature& f) const {
    const Entry* e = entryOf(f);
    return e != nullptr && e->active;
}

bool FeatureRegistry::routeKey(const KeyEvent& k) {
    for (Entry* e : sortedBy(&FeatureOrder::input))
        if (e->active && e->feature->key(k)) return true;
    return false;
}

bool FeatureRegistry::routeMouse(const MouseEvent& m) {
    for (Entry* e : sortedBy(&FeatureOrder::input))
        if (e->active && e->feature->mouse(m)) return true;
    return false;
}

bool FeatureRegistry::routeCommand(std::string_view word) {
    for (Entry* e : sortedBy(&FeatureOrder::input))
        if (e->feature->command(word)) return true;
    return false;
}

void FeatureRegistry::closeViews() {
    for (Entry* e : sortedBy(&FeatureOrder::shutDown))
        if (e->active) e->feature->closeView();
}

void FeatureRegistry::shutDown() {
    for (Entry* e : sortedBy(&FeatureOrder::shutDown)) e->feature->shutDown();
}

void FeatureRegistry::release() {
    for (Entry* e : sortedBy(&FeatureOrder::release)) e->feature->release();
}

Feature* FeatureRegistry::find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.feature->name() == name) return e.feature;
    return nullptr;
}

namespace {

template <class E>
std::vector<std::string> namesOf(const std::vector<E*>& list) {
    std::vector<std::string> names;
    for (const auto* e : list) names.emplace_back(e->feature->name());
    return names;
}

}  // namespace

std::vector<std::string> FeatureRegistry::tickOrder() const {
    return namesOf(sortedBy(&FeatureOrder::tick));
}
std::vector<std::string> FeatureRegistry::inputOrder() const {
    return namesOf(sortedBy(&FeatureOrder::input));
}
std::vector<std::string> FeatureRegistry::shutDownOrder() const {
    return namesOf(sortedBy(&FeatureOrder::shutDown));
}
std::vector<std::string> FeatureRegistry::releaseOrder() const {
    return namesOf(sortedBy(&FeatureOrder::release));
}

std::vector<FeatureRegistry::Entry*> FeatureRegistry::sortedBy(int FeatureOrder::*rank) {
    std::vector<Entry*> list;
    for (Entry& e : entries_) list.push_back(&e);
    std::stable_sort(list.begin(), list.end(),
                     [rank](const Entry* a, const Entry* b) { return a->order.*rank < b->order.*rank; });
    return list;
}

std::vector<const FeatureRegistry::Entry*> FeatureRegistry::sortedBy(int FeatureOrder::*rank) const {
    std::vector<const Entry*> list;
    for (const Entry& e : entries_) list.push_back(&e);
    std::stable_sort(list.begin(), list.end(),
                     [rank](const Entry* a, const Entry* b) { return a->order.*rank < b->order.*rank; });
    return list;
}

FeatureRegistry::Entry* FeatureRegistry::entryOf(const Feature& f) {
    for (Entry& e : entries_)
        if (e.feature == &f) return &e;
    return nullptr;
}

const FeatureRegistry::Entry* FeatureRegistry::entryOf(const Feature& f) const {
    for (const Entry& e : entries_)
        if (e.feature == &f) return &e;
    return nullptr;
}

void FeatureRegistry::rebuildTicking() {
    ticking_.clear();
    for (Entry* e : sortedBy(&FeatureOrder::tick))
        if (e->active) ticking_.push_back(e->feature);
}

}  // namespace yx::core
