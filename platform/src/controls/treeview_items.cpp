// The item store of the tree view.
#include "controls/treeview_items.h"

#include <winplat/wide_crt.h>

namespace winplat::controls::tree {

// Keeps each node linked to its parent, first child and both siblings, with a set of live node
// addresses beside the links. Insert adds a node to both and Delete takes it out of both, so Find
// can test a handle by membership alone. Destruction deletes everything under the embedded root,
// which is a member and so is not freed itself.
Items::~Items() {
  Delete(&root_, [](Node*) {});
}

Node* Items::Find(HTREEITEM handle, bool rootOk) {
  if (!handle || handle == TVI_ROOT) return rootOk ? &root_ : nullptr;
  Node* node = reinterpret_cast<Node*>(handle);
  // Nothing behind the pointer is read until the set has confirmed it.
  return live_.count(node) ? node : nullptr;
}

Node* Items::LastChild(Node* parent) {
  Node* last = parent->first;
  while (last && last->next) last = last->next;
  return last;
}

Node* Items::Insert(Node* parent, HTREEITEM after, Node&& fields) {
  Node* prev = nullptr;  // the node to follow; null: first
  if (after == TVI_FIRST) {
    prev = nullptr;
  } else if (after == TVI_SORT) {
    // Passing equal texts puts a duplicate after those already there: "b" added to a, b, c lands
    // before c. Siblings must already be in this order.
    for (Node* c = parent->first; c && _wcsicmp(c->text.c_str(), fields.text.c_str()) <= 0; c = c->next)
      prev = c;
  } else if (after == TVI_LAST || !after) {
    prev = LastChild(parent);
  } else {
    prev = Find(after);
    if (!prev || prev->parent != parent) prev = LastChild(parent);  // Windows puts it last
  }
  Node* node = new Node(std::move(fields));
  node->parent = parent;
  node->first = nullptr;
  node->prev = prev;
  node->next = prev ? prev->next : parent->first;
  if (node->next) node->next->prev = node;
  if (prev) prev->next = node;
  else parent->first = node;
  live_.insert(node);
  return node;
}

void Items::Unlink(Node* node) {
  if (node->prev) node->prev->next = node->next;
  else if (node->parent) node->parent->first = node->next;
  if (node->next) node->next->prev = node->prev;
}

int Items::Depth(const Node* node) const {
  int depth = 0;
  for (const Node* p = node->parent; p && p != &root_; p = p->parent) ++depth;
  return depth;
}

bool Items::Within(const Node* node, const Node* ancestor) const {
  for (const Node* p = node; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

std::vector<Node*> Items::Visible() {
  std::vector<Node*> rows;
  std::vector<Node*> stack;
  // Pushed last to first, so that the first child is popped first.
  for (Node* c = LastChild(&root_); c; c = c->prev) stack.push_back(c);
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    rows.push_back(n);
    if (Expanded(n))
      for (Node* c = LastChild(n); c; c = c->prev) stack.push_back(c);
  }
  return rows;
}

}  // namespace winplat::controls::tree
