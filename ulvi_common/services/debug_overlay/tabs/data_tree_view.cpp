/*
 * Builds the tree from the top down: organization, API source, roomset, room. Each level makes its
 * node with treeNode and hands the returned children box to the next level as the parent. The
 * source string travels down with it, because a roomset is asked for its rooms of that one source.
 * An empty level gets a muted message instead of children. Nothing here calls show_all(), so the
 * caller has to show the finished tree.
 */
#include "ulvi_common/services/debug_overlay/tabs/data_tree_view.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <numeric>
#include <string>
#include <vector>

#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/services/debug_overlay/store/stores_tab_model.h"

namespace ulvi::debug_overlay {

namespace {

// The label is managed, so it must be packed into a container, which then deletes it. A null class
// adds no style.
Gtk::Label* treeLabel(const std::string& text, const char* cls = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  // Breaks inside a word when needed, so that long oids and host names without spaces still fit.
  l->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  if (cls) l->get_style_context()->add_class(cls);
  return l;
}

// A collapsed node: the icon, the title and an optional badge after it; its children indented below.
Gtk::Box* treeNode(Gtk::Box& parent, const char* icon, const std::string& title, const std::string& badge,
                   const char* titleClass = nullptr) {
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->pack_start(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  auto* name = treeLabel(title, titleClass);
  // Undoes the wrapping from treeLabel: a title stays on one line and is cut with an ellipsis.
  name->set_line_wrap(false);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  head->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  if (!badge.empty()) head->pack_start(*treeLabel(badge, "debug-tree-badge"), Gtk::PACK_SHRINK);
  auto* node = Gtk::make_managed<Gtk::Expander>();
  node->set_label_widget(*head);
  // Only as wide as its content: the expander takes clicks on its title's natural width, so nothing beside it
  // looks clickable.
  node->set_halign(Gtk::ALIGN_START);
  // The expander's label is a box of widgets rather than a text, so the accessible name is set
  // explicitly. It holds the title without the badge.
  node->get_accessible()->set_name(title);
  auto* children = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  children->set_margin_start(24);
  children->set_margin_top(4);
  node->add(*children);
  parent.pack_start(*node, Gtk::PACK_SHRINK);
  // Returns the inner box, not the expander, so that callers can pack children directly.
  return children;
}

void buildRoomNode(Gtk::Box& parent, const ObservableRoom& room) {
  auto* leaf = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  leaf->pack_start(*Gtk::make_managed<Gtk::Image>("video-display-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->pack_start(*treeLabel(roomTreeTitle(room), "debug-heading"), Gtk::PACK_SHRINK);
  // A room without any of these values shows its title alone.
  for (const auto& line : roomTreeLines(room)) text->pack_start(*treeLabel(line, "debug-mono-small"), Gtk::PACK_SHRINK);
  leaf->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  parent.pack_start(*leaf, Gtk::PACK_SHRINK);
}

void buildRoomsetNode(Gtk::Box& parent, const ObservableRoomset& roomset, const std::string& source) {
  const auto rooms = roomset.getRooms(source);
  // A null list counts as empty. The early return on 0 below is also what keeps the loop from
  // dereferencing a null pointer.
  const std::size_t count = rooms ? rooms->size() : 0;
  auto* children = treeNode(parent, "folder-symbolic", "🏥 " + roomsetTreeTitle(roomset), roomsetBadge(count, source));
  if (count == 0) {
    children->pack_start(*treeLabel("Aucune room trouvée pour cette source", "debug-tone-muted"), Gtk::PACK_SHRINK);
    return;
  }
  for (const auto& room : *rooms) buildRoomNode(*children, *room);
}

void buildApiSourceNode(Gtk::Box& parent, const std::string& source, const std::vector<std::string>& refs,
                        const ObservableOrganization& organization, std::size_t allRefs) {
  const auto roomsets = organization._getRoomsets(source);
  // Three different numbers meet in the badge: roomsets found for this source, references it made,
  // and all records of the organization, which is the same under every source. With 2, 3 and 10 it
  // reads "2 roomsets (refs: 3, total: 10)".
  const std::size_t count = roomsets ? roomsets->size() : 0;
  const std::size_t total = organization.dtoRoomsets().size();
  auto* children = treeNode(parent, "network-server-symbolic", "🌐 " + source, sourceBadge(count, refs.size(), total));
  auto* debug = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  debug->get_style_context()->add_class("debug-output");
  std::string joined;
  // The separator goes in front of an entry once there is text before it, so "a" and "b" give "a,
  // b" with no trailing comma.
  for (const auto& r : refs) joined += (joined.empty() ? "" : ", ") + r;
  for (const auto& line :
       {std::string("🔍 Debug Info:"), "• Raw refs: " + joined, "• Total roomsets: " + std::to_string(total),
        "• Total refs across all sources: " + std::to_string(allRefs)})
    debug->pack_start(*treeLabel(line, "debug-mono-small"), Gtk::PACK_SHRINK);
  // Packed before the empty check, so the debug lines also appear for a source without roomsets,
  // where they help to explain why.
  children->pack_start(*debug, Gtk::PACK_SHRINK);
  if (count == 0) {
    children->pack_start(*treeLabel("Aucun roomset trouvé pour cette source", "debug-tone-muted"), Gtk::PACK_SHRINK);
    return;
  }
  for (const auto& roomset : *roomsets) buildRoomsetNode(*children, *roomset, source);
}

}  // namespace

Gtk::Widget* makeDataTreeView(const ObservableOrganization& organization) {
  auto* tree = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  tree->set_name("dataTreeView");
  auto* children = treeNode(*tree, "user-home-symbolic", "🏢 " + organization.organizationLabel(), "", "debug-heading");
  // The pairs are copied into a vector first, because the sum over all sources must be known
  // before the first source node is built.
  std::vector<std::pair<std::string, std::vector<std::string>>> sources;
  for (const auto& [source, refs] : organization.SourceDTO_RoomsetRefs()) sources.emplace_back(source, refs);
  // The tree is returned with its organization node even when there are no sources.
  if (sources.empty()) {
    children->pack_start(*treeLabel("Aucune source API trouvée", "debug-tone-muted"), Gtk::PACK_SHRINK);
    return tree;
  }
  // The start value is a size_t because std::accumulate sums in the type of that value. Two
  // sources with 2 and 3 references give 5, which each source node then shows.
  const std::size_t allRefs = std::accumulate(sources.begin(), sources.end(), std::size_t{0},
                                              [](std::size_t n, const auto& s) { return n + s.second.size(); });
  for (const auto& [source, refs] : sources) buildApiSourceNode(*children, source, refs, organization, allRefs);
  return tree;
}

}  // namespace ulvi::debug_overlay
