/*
 * Implements the Count and Item lookup that every collection shares, and ListCollection, which
 * forwards count, item and name to the functions of its view. Item takes the count afresh on each
 * call. A text index is matched by name against items 1 to count, with only A-Z case ignored. Any
 * other index is converted to an integer and range-checked. Lists with the same pair of count and
 * item identifiers share one member table, built the first time that pair is seen.
 */
#include "ole/automation/Collection.h"

#include <map>
#include <utility>

namespace ole {

namespace {

// Only ASCII letters fold, so 'é' and 'É' stay different while 'a' and 'A' match.
char16_t FoldAsciiCase(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

// An item without a name is found by none.
bool SameName(std::u16string_view a, std::u16string_view b) {
    // Folding maps one unit to one unit, so names of different lengths can never match.
    if (a.empty() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    return true;
}

const MemberTable& ListMembers(CollectionIds ids) {
    // Tables live as long as the program: objects may be called while it shuts down.
    static auto* tables = new std::map<std::pair<DispId, DispId>, MemberTable>;
    // A collection built with kExcelCollectionIds uses the key {0x76, 0xAA}, and every such
    // collection gets the same table.
    const std::pair key{ids.count, ids.item};
    auto found = tables->find(key);
    if (found == tables->end())
        found = tables->emplace(key, CollectionMembers<ListCollection>(ids)).first;
    return found->second;
}

}  // namespace

std::u16string Collection::ItemName(int) const {
    return {};
}

Variant Collection::Item(const Variant& index) {
    const int count = ItemCount();
    if (index.Value().Type() == VarType::String) {
        const std::u16string name = index.ToString();
        // When several items share a name, the lowest index wins.
        for (int i = 1; i <= count; ++i)
            if (SameName(ItemName(i), name)) return ItemAt(i);
        RaiseOle(DISP_E_BADINDEX);
    }
    const int i = index.ToInt32();
    // With a count of 3, index 0 or 4 raises DISP_E_BADINDEX and 1 to 3 reach ItemAt.
    if (i < 1 || i > count) RaiseOle(DISP_E_BADINDEX);
    return ItemAt(i);
}

ListCollection::ListCollection(std::shared_ptr<ServerProcess> process, std::string className,
                               CollectionView view, CollectionIds ids)
    : Collection(std::move(process)),
      className_(std::move(className)),
      view_(std::move(view)),
      members_(&ListMembers(ids)) {}

std::u16string ListCollection::ItemName(int index) const {
    // Without a name function every item has an empty name, which SameName never matches.
    return view_.name ? view_.name(index) : std::u16string();
}

}  // namespace ole
