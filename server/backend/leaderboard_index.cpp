/*
 * Holds the players' scores in memory and answers board tops, places and score lookups from there.
 * Each player is a record known by its slot number; a hash table leads from a tag's hash to the
 * slot, and two trees keep slots in all-time and weekly order. At start, load appends records and
 * finish_loading then builds the table and both trees at once. Later, update takes a slot out of
 * the trees, changes its record and puts it back, and start_week rebuilds the weekly tree. Calls
 * that change this take `mutex_` exclusively, while lookups share it.
 */
#include "leaderboard_index.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

namespace kv::backend {

// More tickets come first, then the earlier time, then the smaller id. The id leaves no ties
// between players, which lets Tree::erase find the exact entry by its key.
bool board_order(const BoardKey& a, const BoardKey& b) {
  if (a.tickets != b.tickets) return a.tickets > b.tickets;
  if (a.at != b.at) return a.at < b.at;
  return a.id < b.id;
}

// Records are appended and not removed, so a slot number stays good, while a reference may dangle
// once the vector grows. The scores, their times and the id form the tree keys and must not change
// while the slot is in a tree.
struct Boards::Record {
  std::uint64_t hash = 0;  // of the tag
  std::int64_t id = 0;
  std::int64_t tickets = 0, tickets_at = 0, weekly = 0, weekly_at = 0;
  std::int32_t weekly_epoch = 0;
  std::uint32_t name = 0;  // offset + 1 into the name arena; 0: none
  // Number of the newest report applied; 0 until a numbered one arrives.
  std::uint32_t seq = 0;
  bool solo = true;
  // These mirror which trees hold the slot; unrank relies on them to know where to erase.
  bool on_all_time = false, on_weekly = false;
};

namespace {

constexpr std::size_t leaf_capacity = 64, inner_capacity = 64;
// Bulk-built nodes are left with room, so the first inserts do not split them all.
constexpr std::size_t bulk_fill = 48;

// The table takes its places from the low bits, so the shifts bring the high bits down to them.
// Each step can be undone, so two different inputs cannot give the same result.
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// The length goes into the starting value, so a tag and the same tag with zero bytes added do not
// start alike. The seed is drawn anew for each Boards, so a hash means nothing outside it.
std::uint64_t hash_tag(std::string_view tag, std::uint64_t seed) {
  std::uint64_t h = seed ^ (tag.size() * 0x9E3779B97F4A7C15ULL);
  std::size_t i = 0;
  for (; i + 8 <= tag.size(); i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, tag.data() + i, 8);
    h = mix(h ^ chunk) + 0x9E3779B97F4A7C15ULL;
  }
  std::uint64_t tail = 0;
  // Takes the 0 to 7 bytes left over: a tag of 11 bytes is one chunk and a tail of 3.
  std::memcpy(&tail, tag.data() + i, tag.size() - i);
  return mix(h ^ tail ^ 0x2545F4914F6CDD1DULL);
}

}  // namespace

// An order-statistic B+ tree of record numbers. Leaves hold the numbers in
// board order (read through the records, which do not change while their
// number is in the tree); inner nodes hold each child's entry count and its
// smallest key by value, so a stale record never misleads a search.
class Boards::Tree {
 public:
  // Refers to the vector itself and not to its elements, so the tree still works after the records
  // move.
  Tree(const std::vector<Record>& records, bool weekly) : records_(records), weekly_(weekly) {}
  ~Tree() { destroy(root_); }

  std::size_t size() const { return size_; }

  void clear() {
    destroy(root_);
    root_ = nullptr;
    size_ = 0;
  }

  // The slot must not be in the tree yet: nothing here looks for duplicates, and a second copy
  // would be counted too.
  void insert(std::uint32_t slot) {
    if (!root_) root_ = new Leaf;
    const BoardKey k = key_of(slot);
    if (auto split = insert(root_, k, slot)) {
      // The old root was split, so both halves go under a new one. Height grows only here, at the
      // top, which keeps all leaves at the same depth.
      auto* root = new Inner;
      root->n = 2;
      root->child[0] = root_;
      root->child[1] = split->second;
      root->count[0] = count_of(root_);
      root->count[1] = count_of(split->second);
      root->first[1] = split->first;
      root_ = root;
    }
    ++size_;
  }

  // The record must still carry the key it was inserted with, since the search goes by key. A slot
  // that is not found changes nothing.
  void erase(std::uint32_t slot) {
    if (!root_) return;
    if (!erase(root_, key_of(slot), slot)) return;
    --size_;
    // An inner root with one child is one level too many.
    while (!root_->leaf && root_->n == 1) {
      Node* only = static_cast<Inner*>(root_)->child[0];
      static_cast<Inner*>(root_)->n = 0;
      delete static_cast<Inner*>(root_);
      root_ = only;
    }
  }

  // Entries ranked above `k`.
  std::size_t rank(const BoardKey& k) const {
    // Adds the counts of the children left of the path, then the position in the leaf. With
    // children of 40, 50 and 30 entries, a key at position 5 of the third has 95 above it. The key
    // itself need not be in the tree.
    std::size_t above = 0;
    for (const Node* node = root_; node;) {
      if (node->leaf) {
        const auto* leaf = static_cast<const Leaf*>(node);
        return above + lower_bound(*leaf, k);
      }
      const auto* inner = static_cast<const Inner*>(node);
      const std::size_t c = route(*inner, k);
      for (std::size_t i = 0; i < c; ++i) above += inner->count[i];
      node = inner->child[c];
    }
    return above;
  }

  void top(std::size_t n, std::vector<std::uint32_t>& out) const { collect(root_, n, out); }

  // Replaces the tree with `sorted`, already in board order.
  void build(const std::vector<std::uint32_t>& sorted) {
    clear();
    if (sorted.empty()) return;
    std::vector<std::pair<BoardKey, Node*>> level;
    // 100 entries make leaves of 48, 48 and 4. A short last leaf is fine, as no minimum fill is
    // required.
    for (std::size_t at = 0; at < sorted.size(); at += bulk_fill) {
      auto* leaf = new Leaf;
      leaf->n = static_cast<std::uint16_t>(std::min(bulk_fill, sorted.size() - at));
      std::copy_n(sorted.begin() + static_cast<std::ptrdiff_t>(at), leaf->n, leaf->slot);
      level.emplace_back(key_of(leaf->slot[0]), leaf);
    }
    // Each pass puts up to 48 nodes under one parent until a single node is left: 100 leaves give
    // 3 inner nodes, then the root.
    while (level.size() > 1) {
      std::vector<std::pair<BoardKey, Node*>> up;
      for (std::size_t at = 0; at < level.size(); at += bulk_fill) {
        auto* inner = new Inner;
        inner->n = static_cast<std::uint16_t>(std::min(bulk_fill, level.size() - at));
        for (std::size_t i = 0; i < inner->n; ++i) {
          inner->child[i] = level[at + i].second;
          inner->first[i] = level[at + i].first;
          inner->count[i] = static_cast<std::uint32_t>(count_of(inner->child[i]));
        }
        up.emplace_back(inner->first[0], inner);
      }
      level.swap(up);
    }
    root_ = level[0].second;
    size_ = sorted.size();
  }

 private:
  // There is no virtual destructor, so a node must be cast to its real type, told by `leaf`,
  // before it is deleted.
  struct Node {
    bool leaf;
    std::uint16_t n = 0;
    explicit Node(bool is_leaf) : leaf(is_leaf) {}
  };
  struct Leaf : Node {
    Leaf() : Node(true) {}
    std::uint32_t slot[leaf_capacity];
  };
  // The three arrays run in parallel and must be shifted together. After erasures first[i] may
  // come before all keys left in child i, but it still separates that child from the one before
  // it, which is all route needs.
  struct Inner : Node {
    Inner() : Node(false) {}
    std::uint32_t count[inner_capacity];
    BoardKey first[inner_capacity];  // first[0] is never read: everything below first[1] goes left
    Node* child[inner_capacity];
  };
  using Split = std::optional<std::pair<BoardKey, Node*>>;

  BoardKey key_of(std::uint32_t slot) const {
    const Record& r = records_[slot];
    return weekly_ ? BoardKey{r.weekly, r.weekly_at, r.id} : BoardKey{r.tickets, r.tickets_at, r.id};
  }

  static void destroy(Node* node) {
    if (!node) return;
    if (node->leaf) {
      delete static_cast<Leaf*>(node);
      return;
    }
    auto* inner = static_cast<Inner*>(node);
    for (std::size_t i = 0; i < inner->n; ++i) destroy(inner->child[i]);
    delete inner;
  }

  // Adds up the counts kept in the node itself, without going down to its children.
  static std::size_t count_of(const Node* node) {
    if (node->leaf) return node->n;
    const auto* inner = static_cast<const Inner*>(node);
    std::size_t sum = 0;
    for (std::size_t i = 0; i < inner->n; ++i) sum += inner->count[i];
    return sum;
  }

  // The child whose range holds `k`: the last one whose first key is not after it.
  static std::size_t route(const Inner& inner, const BoardKey& k) {
    // Starts at 1 because first[0] may be unset. A key equal to first[i] goes to child i, and a
    // node with one child gives 0.
    std::size_t lo = 1, hi = inner.n;  // answer in [0, n)
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (board_order(k, inner.first[mid])) hi = mid;
      else lo = mid + 1;
    }
    return lo - 1;
  }

  // First position whose key does not come before `k`, or `n` when there is none. Keys are read
  // through the records here, so a changed record would break the search.
  std::size_t lower_bound(const Leaf& leaf, const BoardKey& k) const {
    std::size_t lo = 0, hi = leaf.n;
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (board_order(key_of(leaf.slot[mid]), k)) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  // Returns the new right-hand node and its first key when `node` had to split; the caller must
  // link it in, or its entries are lost to searches.
  Split insert(Node* node, const BoardKey& k, std::uint32_t slot) {
    if (node->leaf) {
      auto* leaf = static_cast<Leaf*>(node);
      Split split;
      // A full leaf is split before the insert, so there is room for one more: 64 entries become
      // 32 and 32, and the new one makes one side 33.
      if (leaf->n == leaf_capacity) {
        auto* right = new Leaf;
        const std::size_t half = leaf_capacity / 2;
        right->n = static_cast<std::uint16_t>(leaf_capacity - half);
        std::copy(leaf->slot + half, leaf->slot + leaf_capacity, right->slot);
        leaf->n = static_cast<std::uint16_t>(half);
        split.emplace(key_of(right->slot[0]), right);
        if (!board_order(k, split->first)) leaf = right;
      }
      const std::size_t pos = lower_bound(*leaf, k);
      std::copy_backward(leaf->slot + pos, leaf->slot + leaf->n, leaf->slot + leaf->n + 1);
      leaf->slot[pos] = slot;
      ++leaf->n;
      if (split && leaf != node) split->first = key_of(static_cast<Leaf*>(split->second)->slot[0]);
      return split;
    }
    auto* inner = static_cast<Inner*>(node);
    const std::size_t c = route(*inner, k);
    Split below = insert(inner->child[c], k, slot);
    if (!below) {
      ++inner->count[c];
      return std::nullopt;
    }
    // The child gave part of its entries to the new node, so adding one would be wrong; it is
    // counted afresh, and the new node gets its own count below.
    inner->count[c] = static_cast<std::uint32_t>(count_of(inner->child[c]));
    Split split;
    Inner* target = inner;
    // The new node holds the keys just after those of child `c`, so it belongs directly to its
    // right.
    std::size_t at = c + 1;
    if (inner->n == inner_capacity) {
      auto* right = new Inner;
      const std::size_t half = inner_capacity / 2;
      right->n = static_cast<std::uint16_t>(inner_capacity - half);
      std::copy(inner->count + half, inner->count + inner_capacity, right->count);
      std::copy(inner->first + half, inner->first + inner_capacity, right->first);
      std::copy(inner->child + half, inner->child + inner_capacity, right->child);
      inner->n = static_cast<std::uint16_t>(half);
      split.emplace(right->first[0], right);
      if (at >= half) {
        target = right;
        at -= half;
      }
    }
    std::copy_backward(target->count + at, target->count + target->n, target->count + target->n + 1);
    std::copy_backward(target->first + at, target->first + target->n, target->first + target->n + 1);
    std::copy_backward(target->child + at, target->child + target->n, target->child + target->n + 1);
    target->count[at] = static_cast<std::uint32_t>(count_of(below->second));
    target->first[at] = below->first;
    target->child[at] = below->second;
    ++target->n;
    // When `at` equals `half`, the new node became child 0 of the right side, so its key, not the
    // one copied earlier, has to go up. Otherwise keys between the two would be looked for on the
    // left.
    if (split) split->first = static_cast<Inner*>(split->second)->first[0];
    return split;
  }

  // The slot is compared too, and counts are lowered only on the way back up, so a failed search
  // leaves the tree as it was.
  bool erase(Node* node, const BoardKey& k, std::uint32_t slot) {
    if (node->leaf) {
      auto* leaf = static_cast<Leaf*>(node);
      const std::size_t pos = lower_bound(*leaf, k);
      if (pos == leaf->n || leaf->slot[pos] != slot) return false;
      std::copy(leaf->slot + pos + 1, leaf->slot + leaf->n, leaf->slot + pos);
      --leaf->n;
      return true;
    }
    auto* inner = static_cast<Inner*>(node);
    const std::size_t c = route(*inner, k);
    if (!erase(inner->child[c], k, slot)) return false;
    // Nodes that run low are not merged; only an empty one is dropped. The last child stays even
    // when empty, so route has a child to return, and a parent with other children then drops the
    // whole branch.
    if (--inner->count[c] == 0 && inner->n > 1) {
      // An empty child goes; the order of the rest does not change.
      destroy(inner->child[c]);
      std::copy(inner->count + c + 1, inner->count + inner->n, inner->count + c);
      std::copy(inner->first + c + 1, inner->first + inner->n, inner->first + c);
      std::copy(inner->child + c + 1, inner->child + inner->n, inner->child + c);
      --inner->n;
    }
    return true;
  }

  // The limit is on the size of `out`, so the vector must start empty to receive `n` entries.
  static void collect(const Node* node, std::size_t n, std::vector<std::uint32_t>& out) {
    if (!node || out.size() >= n) return;
    if (node->leaf) {
      const auto* leaf = static_cast<const Leaf*>(node);
      for (std::size_t i = 0; i < leaf->n && out.size() < n; ++i) out.push_back(leaf->slot[i]);
      return;
    }
    const auto* inner = static_cast<const Inner*>(node);
    for (std::size_t i = 0; i < inner->n && out.size() < n; ++i) collect(inner->child[i], n, out);
  }

  const std::vector<Record>& records_;
  bool weekly_;
  Node* root_ = nullptr;
  std::size_t size_ = 0;
};

// The index size must be a power of two, since places are found with size - 1 as a mask; doubling
// in grow_index keeps it so.
Boards::Boards()
    : seed_(std::random_device{}() * 0x9E3779B97F4A7C15ULL ^ std::random_device{}()),
      index_(1024, 0),
      all_time_(std::make_unique<Tree>(records_, false)),
      weekly_(std::make_unique<Tree>(records_, true)) {}

Boards::~Boards() = default;

// An entry is the slot plus one, so that 0 can mean a free place. Places depend on the mask, so
// each entry is placed anew from the hash kept in its record.
void Boards::grow_index() {
  std::vector<std::uint32_t> bigger(index_.size() * 2, 0);
  const std::size_t mask = bigger.size() - 1;
  for (std::uint32_t entry : index_) {
    if (entry == 0) continue;
    std::size_t at = records_[entry - 1].hash & mask;
    while (bigger[at] != 0) at = (at + 1) & mask;
    bigger[at] = entry;
  }
  index_.swap(bigger);
}

// Tries the next place until it meets a free one, which proves absence because entries are not
// removed. The table is at most half full, so the search ends. The id is compared as well, since
// two tags may share a hash.
std::uint32_t Boards::find(std::uint64_t hash, std::int64_t id) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t at = hash & mask; index_[at] != 0; at = (at + 1) & mask) {
    const Record& r = records_[index_[at] - 1];
    if (r.hash == hash && r.id == id) return index_[at] - 1;
  }
  return UINT32_MAX;
}

std::uint32_t Boards::find_or_add(std::uint64_t hash, std::int64_t id) {
  if (const std::uint32_t slot = find(hash, id); slot != UINT32_MAX) return slot;
  return add(hash, id);
}

std::uint32_t Boards::add(std::uint64_t hash, std::int64_t id) {
  // Grows before the mask is taken, as the place depends on it. 1024 places serve 512 records; the
  // 513th doubles the table.
  if ((records_.size() + 1) * 2 > index_.size()) grow_index();
  const std::size_t mask = index_.size() - 1;
  std::size_t at = hash & mask;
  while (index_[at] != 0) at = (at + 1) & mask;
  records_.push_back(Record{});
  records_.back().hash = hash;
  records_.back().id = id;
  index_[at] = static_cast<std::uint32_t>(records_.size());
  indexed_ = records_.size();
  return static_cast<std::uint32_t>(records_.size() - 1);
}

// Goes on from `indexed_`, so records already in the table are not entered twice.
void Boards::index_loaded() {
  while ((records_.size() + 1) * 2 > index_.size()) grow_index();
  const std::size_t mask = index_.size() - 1;
  // Each insert lands at a random place in a table far larger than the
  // caches: the places a few records ahead are fetched while this one waits.
  constexpr std::size_t ahead = 16;
  const std::size_t n = records_.size();
  for (std::size_t s = indexed_; s < n; ++s) {
    if (s + ahead < n) __builtin_prefetch(&index_[records_[s + ahead].hash & mask], 1);
    std::size_t at = records_[s].hash & mask;
    while (index_[at] != 0) at = (at + 1) & mask;
    index_[at] = static_cast<std::uint32_t>(s + 1);
  }
  indexed_ = n;
}

// Stores a length byte, then the characters, and returns where the characters begin. "Ann" in an
// empty arena is stored as 3, A, n, n and gives 1; the length byte in front means that 0 is not a
// real offset.
std::uint32_t Boards::store_name(std::string_view name) {
  if (name.empty()) return 0;
  // One byte holds the length, so a longer name is cut to 255 bytes.
  name = name.substr(0, 255);
  const auto offset = static_cast<std::uint32_t>(names_.size() + 1);
  names_.push_back(static_cast<char>(name.size()));
  names_.insert(names_.end(), name.begin(), name.end());
  return offset;
}

namespace {

// Overwrites the fields the tree keys are made of, so the record must be in neither tree when this
// runs.
void take_scores(Boards::Record& r, const PlayerState& p) {
  r.tickets = p.tickets;
  r.tickets_at = p.tickets_at;
  r.weekly = p.weekly_tickets;
  r.weekly_at = p.weekly_at;
  r.weekly_epoch = static_cast<std::int32_t>(p.weekly_epoch);
  r.solo = p.solo;
}

}  // namespace

void Boards::sort_ranked(std::vector<std::uint32_t>& slots, bool weekly) const {
  // The keys beside the numbers: a sort through the records would wait on
  // memory at every comparison.
  struct Entry {
    BoardKey key;
    std::uint32_t slot;
  };
  std::vector<Entry> entries;
  entries.reserve(slots.size());
  for (std::uint32_t s : slots) {
    const Record& r = records_[s];
    // Must build the same keys as Tree::key_of, because Tree::build trusts the order it is given.
    entries.push_back({weekly ? BoardKey{r.weekly, r.weekly_at, r.id} : BoardKey{r.tickets, r.tickets_at, r.id}, s});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return board_order(a.key, b.key); });
  for (std::size_t i = 0; i < entries.size(); ++i) slots[i] = entries[i].slot;
}

// Saves growing step by step during a load. For 1,600,000 players room is asked for 1,701,024
// records, and the index doubles until it has at least twice the capacity obtained.
void Boards::reserve(std::size_t players) {
  std::unique_lock lock(mutex_);
  // Ids are roughly as many as the players; a few more cost little.
  records_.reserve(std::min<std::size_t>(players + players / 16 + 1024, UINT32_MAX / 2));
  while (index_.size() < 2 * records_.capacity()) grow_index();
}

// The record is on no board and in no index until finish_loading. Its `seq` stays 0, so the first
// update is accepted whatever its number.
void Boards::load(std::string_view tag, const PlayerState& p) {
  std::unique_lock lock(mutex_);
  // Each player once (the database's key), so no lookup; the tag index is
  // built from all of them in finish_loading.
  records_.push_back(Record{});
  Record& r = records_.back();
  r.hash = hash_tag(tag, seed_);
  r.id = p.id;
  take_scores(r, p);
  r.name = store_name(p.name);
}

void Boards::finish_loading(std::int64_t week) {
  std::unique_lock lock(mutex_);
  std::vector<std::uint32_t> all_time, weekly;
  all_time.reserve(records_.size());
  for (std::uint32_t s = 0; s < records_.size(); ++s) {
    Record& r = records_[s];
    // A player without a name keeps a record but is ranked on no board; the weekly board also
    // wants the scores to be from `week`.
    r.on_all_time = r.name != 0;
    r.on_weekly = r.name != 0 && r.weekly_epoch == week;
    if (r.on_all_time) all_time.push_back(s);
    if (r.on_weekly) weekly.push_back(s);
  }
  // The two boards and the tag index share nothing but the records, which
  // stay as they are now: the three are built side by side.
  std::thread index([&] { index_loaded(); });
  // The exclusive lock held by this thread covers the two helpers, which take none. They use its
  // locals by reference, so both must be joined before it returns.
  std::thread beside([&] {
    sort_ranked(weekly, true);
    weekly_->build(weekly);
    weekly = {};
  });
  sort_ranked(all_time, false);
  all_time_->build(all_time);
  all_time = {};
  beside.join();
  index.join();
  // The sorting space goes back to the system rather than stay with the heap.
  malloc_trim(0);
}

// Must run before the scores change: erase searches by the key the record holds at that moment.
void Boards::unrank(std::uint32_t slot) {
  Record& r = records_[slot];
  if (r.on_all_time) all_time_->erase(slot);
  if (r.on_weekly) weekly_->erase(slot);
  r.on_all_time = r.on_weekly = false;
}

// Expects the slot in neither tree, and applies the same conditions as finish_loading.
void Boards::rank(std::uint32_t slot, std::int64_t week) {
  Record& r = records_[slot];
  r.on_all_time = r.name != 0;
  r.on_weekly = r.name != 0 && r.weekly_epoch == week;
  if (r.on_all_time) all_time_->insert(slot);
  if (r.on_weekly) weekly_->insert(slot);
}

void Boards::update(std::string_view tag, const PlayerState& p, std::int64_t week) {
  std::unique_lock lock(mutex_);
  if (indexed_ < records_.size()) index_loaded();  // loaded without finish_loading
  const std::uint32_t slot = find_or_add(hash_tag(tag, seed_), p.id);
  // Taken only after find_or_add, which may move the records as it appends one.
  Record& r = records_[slot];
  // Compared across wrap-around: two reports of one player are never 2^31 writes apart.
  if (p.seq != 0 && r.seq != 0 && static_cast<std::int32_t>(p.seq - r.seq) < 0) return;
  // A report numbered 0 is applied whatever came before and leaves the mark alone. With the mark
  // at 4294967295, a report numbered 2 counts as 3 newer, not as older.
  if (p.seq != 0) r.seq = p.seq;
  // Out of the trees while the key changes: they find an entry through it.
  unrank(slot);
  take_scores(r, p);
  // The byte before the name is its length. Comparing it first keeps std::equal inside the stored
  // name, and an unchanged name takes no new room in the arena.
  const bool same_name = r.name != 0 && p.name.size() == static_cast<unsigned char>(names_[r.name - 1]) &&
                         std::equal(p.name.begin(), p.name.end(), names_.begin() + r.name);
  // NOTE: a replaced name stays in the arena until the next start; a name
  // changes at most once a week.
  if (!same_name) r.name = store_name(p.name);
  rank(slot, week);
}

void Boards::start_week(std::int64_t week) {
  std::unique_lock lock(mutex_);
  std::vector<std::uint32_t> ranked;
  for (std::uint32_t s = 0; s < records_.size(); ++s) {
    Record& r = records_[s];
    // Flags can be set without erasing, because build discards the old weekly tree. Scores of
    // another week stay in the record, just unranked.
    r.on_weekly = r.name != 0 && r.weekly_epoch == week;
    if (r.on_weekly) ranked.push_back(s);
  }
  sort_ranked(ranked, true);
  weekly_->build(ranked);
}

std::optional<PlayerScores> Boards::scores_of(std::string_view tag) const {
  std::shared_lock lock(mutex_);
  const std::uint64_t hash = hash_tag(tag, seed_);
  const std::size_t mask = index_.size() - 1;
  const Record* found = nullptr;
  // There is no id to compare here, so the search goes on past the first match to see whether
  // another record has the same hash. An empty result thus means either unknown or ambiguous.
  for (std::size_t at = hash & mask; index_[at] != 0; at = (at + 1) & mask) {
    const Record& r = records_[index_[at] - 1];
    if (r.hash != hash) continue;
    // Two tags with one hash: only the database can tell them apart.
    if (found) return std::nullopt;
    found = &r;
  }
  if (!found) return std::nullopt;
  const Record& r = *found;
  // The epoch goes along so that the caller can tell whether the weekly scores belong to the
  // current week.
  return PlayerScores{r.id, {r.tickets, r.tickets_at, r.id}, {r.weekly, r.weekly_at, r.id}, r.weekly_epoch};
}

std::vector<BoardRow> Boards::top(Kind kind, std::size_t n) const {
  std::shared_lock lock(mutex_);
  std::vector<std::uint32_t> slots;
  board(kind).top(n, slots);
  std::vector<BoardRow> rows;
  rows.reserve(slots.size());
  for (std::uint32_t s : slots) {
    const Record& r = records_[s];
    // Only named records are ranked, so `name` - 1 is a real position. The cast matters where char
    // is signed: a length of 200 would otherwise turn negative.
    const auto length = static_cast<unsigned char>(names_[r.name - 1]);
    rows.push_back({std::string(names_.data() + r.name, length), kind == Kind::all_time ? r.tickets : r.weekly,
                    r.solo});
  }
  return rows;
}

// Counts the entries strictly ahead, so a ranked player's own entry is left out, and on an empty
// board the place is 1. The key need not be on the board.
std::size_t Boards::place_of(Kind kind, const BoardKey& key) const {
  std::shared_lock lock(mutex_);
  return board(kind).rank(key) + 1;
}

std::size_t Boards::size(Kind kind) const {
  std::shared_lock lock(mutex_);
  return board(kind).size();
}

// Counts records, including players who are on no board, so it can exceed size().
std::size_t Boards::players() const {
  std::shared_lock lock(mutex_);
  return records_.size();
}

}  // namespace kv::backend
