// The items of a tree view: a tree of nodes under a hidden root, whose addresses are the
// HTREEITEM handles; handles are checked against the live set before use. Internal to winplat.
#pragma once

#include <commctrl.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace winplat::controls::tree {

struct Node {
  std::u16string text;
  LPARAM param = 0;
  UINT state = 0;
  int image = 0;
  int selectedImage = 0;
  int children = 0;  // cChildren as given; 1 shows a button without children
  Node* parent = nullptr;
  Node* first = nullptr;  // first child
  Node* next = nullptr;
  Node* prev = nullptr;
};

class Items {
 public:
  Items() = default;
  ~Items();
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;

  Node* Root() { return &root_; }
  // The node of a handle (TVI_ROOT and null give the root when `rootOk`), or null when it is
  // not an item of this tree.
  Node* Find(HTREEITEM handle, bool rootOk = false);
  static HTREEITEM Handle(Node* node) { return reinterpret_cast<HTREEITEM>(node); }

  // Inserts under `parent` after `after` (TVI_FIRST, TVI_LAST, TVI_SORT or a child of parent).
  Node* Insert(Node* parent, HTREEITEM after, Node&& fields);
  // Unlinks and frees `node` and its descendants; `onDelete` sees each, children first.
  template <class OnDelete>
  void Delete(Node* node, OnDelete onDelete) {
    while (node->first) Delete(node->first, onDelete);
    if (node == &root_) return;
    onDelete(node);
    Unlink(node);
    live_.erase(node);
    delete node;
  }
  size_t Count() const { return live_.size(); }

  bool HasChildren(const Node* node) const { return node->first || node->children > 0; }
  bool Expanded(const Node* node) const { return (node->state & TVIS_EXPANDED) != 0; }
  int Depth(const Node* node) const;
  bool Within(const Node* node, const Node* ancestor) const;

  // The rows shown: the root's children, and the children of every expanded shown item.
  std::vector<Node*> Visible();
  Node* LastChild(Node* parent);

 private:
  void Unlink(Node* node);

  Node root_;
  std::unordered_set<Node*> live_;
};

}  // namespace winplat::controls::tree
