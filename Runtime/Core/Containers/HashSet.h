#pragma once
// core::hash_set: the engine's open-addressing hash table. A power-of-two array of nodes, each a
// 32-bit hash word followed by the element; empty and deleted nodes are marked in the hash word.
// Probing is triangular (the step grows by one bucket per try), which visits every bucket. The
// table is rebuilt (doubled, same size or halved) when live elements plus tombstones reach two
// thirds of the buckets. Elements are relocated bitwise on rebuilds and are constructed under the
// table's memory label when they take one.
#include <cstring>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/Hash.h"
#include "Runtime/Core/Containers/HashSetDetail.h"
#include "Runtime/Core/Pair.h"
#include "Runtime/Utilities/AutoLabelConstructor.h"

namespace core
{
template <typename T, typename Hasher = hash<T>, typename Equal = std::equal_to<T>>
class hash_set
{
protected:
    typedef hash_set_detail::node<T> node;

private:
    template <bool Const>
    class iterator_base
    {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef T value_type;
        typedef std::ptrdiff_t difference_type;
        typedef std::conditional_t<Const, const T*, T*> pointer;
        typedef std::conditional_t<Const, const T&, T&> reference;

        iterator_base() = default;
        template <bool OtherConst>
        requires(Const && !OtherConst) iterator_base(const iterator_base<OtherConst>& other)
            : m_Node(other.m_Node), m_End(other.m_End)
        {
        }

        reference operator*() const { return m_Node->value(); }
        pointer operator->() const { return &m_Node->value(); }
        iterator_base& operator++()
        {
            ++m_Node;
            skip_markers();
            return *this;
        }
        iterator_base operator++(int)
        {
            iterator_base previous = *this;
            ++*this;
            return previous;
        }
        friend bool operator==(const iterator_base& a, const iterator_base& b) { return a.m_Node == b.m_Node; }

    private:
        friend class hash_set;
        template <bool>
        friend class iterator_base;

        iterator_base(node* position, node* end) : m_Node(position), m_End(end) {}
        void skip_markers()
        {
            while (m_Node != m_End && !m_Node->is_live())
                ++m_Node;
        }

        node* m_Node = nullptr;
        node* m_End = nullptr;
    };

public:
    typedef T value_type;
    typedef typename hash_set_detail::key_of<T, Hasher>::type key_type;
    typedef size_t size_type;
    typedef Hasher hasher;
    typedef Equal key_equal;
    typedef iterator_base<false> iterator;
    typedef iterator_base<true> const_iterator;

    hash_set() : hash_set(kMemHashMap) {}
    explicit hash_set(const MemLabelId& label) : m_Label(SetCurrentMemoryOwner(label)) {}
    hash_set(size_t count, const MemLabelId& label) : hash_set(label) { reserve(count); }
    hash_set(const hash_set& other) : hash_set(other, other.m_Label) {}
    hash_set(const hash_set& other, const MemLabelId& label)
        : m_Label(SetCurrentMemoryOwner(label)), m_Hasher(other.m_Hasher), m_Equal(other.m_Equal)
    {
        copy_nodes(other);
    }
    hash_set(hash_set&& other) noexcept
        : m_Label(SetCurrentMemoryOwner(other.m_Label)), m_Hasher(other.m_Hasher), m_Equal(other.m_Equal)
    {
        take_nodes(other);
    }
    ~hash_set() { delete_nodes(); }

    hash_set& operator=(const hash_set& other)
    {
        if (this == &other)
            return *this;
        clear_dealloc();
        m_Hasher = other.m_Hasher;
        m_Equal = other.m_Equal;
        copy_nodes(other);
        return *this;
    }

    // Keeps the array when both label numbers match; otherwise copies under this table's label.
    hash_set& operator=(hash_set&& other)
    {
        if (this == &other)
            return *this;
        if (m_Label.identifier == other.m_Label.identifier)
        {
            move_assign_with_matching_labels(other);
        }
        else
        {
            *this = other;
            other.clear_dealloc();
        }
        return *this;
    }

    void swap(hash_set& other)
    {
        if (this == &other)
            return;
        if (m_Label.identifier != other.m_Label.identifier)
        {
            hash_set copy(*this);
            *this = other;
            other = copy;
            return;
        }
        if (owns_nodes())
            transfer_ownership(m_Nodes, m_Label, other.m_Label.rootReference);
        if (other.owns_nodes())
            transfer_ownership(other.m_Nodes, other.m_Label, m_Label.rootReference);
        std::swap(m_Nodes, other.m_Nodes);
        std::swap(m_Mask, other.m_Mask);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Free, other.m_Free);
        std::swap(m_Hasher, other.m_Hasher);
        std::swap(m_Equal, other.m_Equal);
    }
    friend void swap(hash_set& a, hash_set& b) { a.swap(b); }

    // The element's position and whether it was inserted.
    pair<iterator, bool> insert(const T& value) { return insert_element(value, value); }
    pair<iterator, bool> insert(T&& value) { return insert_element(value, std::move(value)); }

    iterator find(const key_type& key) { return make_iterator(lookup(key)); }
    const_iterator find(const key_type& key) const { return make_iterator(lookup(key)); }
    size_t count(const key_type& key) const { return lookup(key) != nullptr ? 1 : 0; }

    // Leaves a tombstone: constant time, never shrinks, and iterators stay valid.
    size_t erase(const key_type& key)
    {
        node* found = lookup(key);
        if (found == nullptr)
            return 0;
        erase_node(found);
        return 1;
    }
    // Returns the next live element.
    iterator erase(const_iterator position)
    {
        erase_node(position.m_Node);
        iterator next(position.m_Node, position.m_End);
        ++next;
        return next;
    }
    // Erases, then shrinks to at least three buckets per element left.
    size_t erase(const key_type& key, shrink_half_size_t)
    {
        if (erase(key) == 0)
            return 0;
        shrink_to(hash_set_detail::next_power_of_two(3 * uint64_t(m_Size)));
        return 1;
    }
    // Erases, then shrinks to the count that holds a quarter more than the elements left.
    void erase(const_iterator position, shrink_aggressive_t)
    {
        erase_node(position.m_Node);
        shrink_to(buckets_for(5 * uint64_t(m_Size) / 4));
    }

    // Destroys the elements; the array stays, all nodes empty.
    void clear()
    {
        if (!owns_nodes())
            return;
        destroy_elements();
        node* end = end_node();
        for (node* n = m_Nodes; n != end; ++n)
            n->hash = hash_set_detail::kEmptyHash;
        m_Size = 0;
        m_Free = grow_threshold(bucket_count());
    }
    // Destroys the elements and frees the array.
    void clear_dealloc()
    {
        delete_nodes();
        reset_to_empty();
    }

    // Room for n elements without a rebuild (also purges tombstones when it rebuilds).
    void reserve(size_t n)
    {
        if (n == 0)
            return;
        const uint64_t count = buckets_for(n);
        if (count > bucket_count())
            resize(count);
    }
    // Rebuilds at the smallest count that holds the elements plus one, but not below 64 buckets.
    void shrink_to_fit()
    {
        const uint64_t wanted = uint64_t(m_Size) + 1 > hash_set_detail::kFirstGrowItemThreshold
                                    ? uint64_t(m_Size) + 1
                                    : hash_set_detail::kFirstGrowItemThreshold;
        const uint64_t count = buckets_for(wanted);
        if (count < bucket_count())
            resize(count);
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t bucket_count() const { return owns_nodes() ? size_t(m_Mask / kUnit) + 1 : 0; }
    const MemLabelId& get_memory_label() const { return m_Label; }

    iterator begin()
    {
        iterator it(m_Nodes, end_node());
        it.skip_markers();
        return it;
    }
    iterator end() { return iterator(end_node(), end_node()); }
    const_iterator begin() const { return const_cast<hash_set*>(this)->begin(); }
    const_iterator end() const { return const_cast<hash_set*>(this)->end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Equal sizes, and every element of one found in the other.
    friend bool operator==(const hash_set& a, const hash_set& b)
    {
        if (a.m_Size != b.m_Size)
            return false;
        for (const T& element : a)
        {
            if (b.lookup(element) == nullptr)
                return false;
        }
        return true;
    }

protected:
    // Frees the array given up by a rebuild once the insertion that caused it is complete, so
    // that an argument referring into the old array stays readable until it has been used.
    class retired_nodes
    {
    public:
        retired_nodes(hash_set& owner, node* nodes) : m_Owner(owner), m_Nodes(nodes) {}
        ~retired_nodes() { m_Owner.release_nodes(m_Nodes); }
        retired_nodes(const retired_nodes&) = delete;
        retired_nodes& operator=(const retired_nodes&) = delete;
        void retire(node* nodes) { m_Nodes = nodes; }

    private:
        hash_set& m_Owner;
        node* m_Nodes;
    };

    template <typename Probe>
    uint32_t hash_word(const Probe& probe) const
    {
        return m_Hasher(probe) & hash_set_detail::kHashWordMask;
    }

    // The live element matching `probe`, or null.
    template <typename Probe>
    node* lookup(const Probe& probe) const
    {
        const uint32_t hash = hash_word(probe);
        uint32_t position = hash & m_Mask;
        for (uint32_t step = kUnit;; step += kUnit)
        {
            node* n = node_at(m_Nodes, position);
            if (n->hash == hash && m_Equal(n->value(), probe))
                return n;
            if (n->hash == hash_set_detail::kEmptyHash)
                return nullptr;
            position = (position + step) & m_Mask;
        }
    }

    // The live element matching `probe`, or null with `slot` set to where it would go: the first
    // tombstone on the probe path, else the empty node that ended it.
    template <typename Probe>
    node* probe_for(const Probe& probe, uint32_t hash, node*& slot) const
    {
        slot = nullptr;
        uint32_t position = hash & m_Mask;
        for (uint32_t step = kUnit;; step += kUnit)
        {
            node* n = node_at(m_Nodes, position);
            if (n->hash == hash)
            {
                if (m_Equal(n->value(), probe))
                    return n;
            }
            else if (n->hash == hash_set_detail::kEmptyHash)
            {
                if (slot == nullptr)
                    slot = n;
                return nullptr;
            }
            else if (n->hash == hash_set_detail::kDeletedHash && slot == nullptr)
            {
                slot = n;
            }
            position = (position + step) & m_Mask;
        }
    }

    // Insertion: rebuild first when no never-used slot is left (even if the key is present).
    template <typename Probe, typename... Args>
    pair<iterator, bool> insert_element(const Probe& probe, Args&&... args)
    {
        retired_nodes retired(*this, m_Free == 0 ? rebuild_for_insertion() : nullptr);
        const uint32_t hash = hash_word(probe);
        node* slot;
        if (node* found = probe_for(probe, hash, slot))
            return pair<iterator, bool>(make_iterator(found), false);
        return pair<iterator, bool>(make_iterator(construct_at(slot, hash, std::forward<Args>(args)...)), true);
    }

    // Builds the element in a free or deleted node; taking a never-used node uses up one free slot.
    template <typename... Args>
    node* construct_at(node* slot, uint32_t hash, Args&&... args)
    {
        AutoLabelConstructor<T>::construct(slot->storage, m_Label, std::forward<Args>(args)...);
        if (slot->hash == hash_set_detail::kEmptyHash)
            --m_Free;
        slot->hash = hash;
        ++m_Size;
        return slot;
    }

    // The rebuild an insertion makes when `free` is 0. Returns the old array, still allocated.
    node* rebuild_for_insertion()
    {
        const uint64_t buckets = bucket_count();
        const uint64_t threshold = grow_threshold(buckets);
        const uint64_t live = m_Size;
        uint64_t count;
        if (2 * live >= threshold)
            count = buckets == 0 ? hash_set_detail::kMinimumBucketCount : 2 * buckets;
        else if (2 * live > threshold / 2)
            count = at_least_minimum(buckets);
        else
            count = at_least_minimum(buckets / 2);
        return replace_nodes(count);
    }

    // The first empty node on the probe path of `hash` (the whole path when there are no tombstones).
    node* free_slot(uint32_t hash) const { return free_slot(m_Nodes, m_Mask, hash); }

    void release_nodes(node* nodes)
    {
        if (nodes != nullptr && nodes != empty_nodes())
            free_alloc_internal(nodes, m_Label, __FILE__, __LINE__);
    }

    iterator make_iterator(node* n) const
    {
        node* end = end_node();
        return iterator(n != nullptr ? n : end, end);
    }

    node* m_Nodes = empty_nodes();
    uint32_t m_Mask = 0;
    uint32_t m_Size = 0;
    uint32_t m_Free = 0;
    MemLabelId m_Label;
    [[no_unique_address]] Hasher m_Hasher;
    [[no_unique_address]] Equal m_Equal;

private:
    static constexpr uint32_t kUnit = hash_set_detail::mask_unit<sizeof(node)>();
    static constexpr uint32_t kStride = uint32_t(sizeof(node) / kUnit);
    // The largest bucket count whose mask, (count - 1) * U, fits in 32 bits.
    static constexpr uint64_t kMaxBucketCount = (uint64_t(1) << 32) / kUnit;
    static_assert(alignof(node) <= alignof(hash_set_detail::empty_node), "element alignment above 64 bytes");

    static node* empty_nodes()
    {
        return reinterpret_cast<node*>(const_cast<hash_set_detail::empty_node*>(&hash_set_detail::kEmptyNode));
    }
    static node* node_at(node* nodes, uint32_t position)
    {
        return reinterpret_cast<node*>(reinterpret_cast<char*>(nodes) + size_t(position) * kStride);
    }
    static node* free_slot(node* nodes, uint32_t mask, uint32_t hash)
    {
        uint32_t position = hash & mask;
        for (uint32_t step = kUnit;; step += kUnit)
        {
            node* n = node_at(nodes, position);
            if (n->hash == hash_set_detail::kEmptyHash)
                return n;
            position = (position + step) & mask;
        }
    }
    static uint32_t grow_threshold(uint64_t buckets) { return uint32_t(buckets * 2 / 3); }
    static uint64_t at_least_minimum(uint64_t buckets)
    {
        return buckets > hash_set_detail::kMinimumBucketCount ? buckets : hash_set_detail::kMinimumBucketCount;
    }
    // Smallest power of two not below (3n + 1) / 2. Element counts beyond 32 bits cannot be held at
    // all: they give a count that the allocation refuses.
    static uint64_t buckets_for(uint64_t n)
    {
        if (n > UINT32_MAX)
            return UINT64_MAX;
        return hash_set_detail::next_power_of_two((3 * n + 1) / 2);
    }

    bool owns_nodes() const { return m_Nodes != empty_nodes(); }
    // One past the last node; the shared empty node counts as an array of one.
    node* end_node() const { return m_Nodes + (m_Mask / kUnit + 1); }

    // Allocates `count` nodes under the label, all marked empty.
    node* allocate_nodes(uint64_t count)
    {
        // A count whose mask would not fit in 32 bits asks for more than the address space, so the
        // allocator reports the failure instead of a wrapped size giving a small block.
        const size_t bytes = count > kMaxBucketCount ? SIZE_MAX : size_t(count) * sizeof(node);
        node* nodes =
            static_cast<node*>(malloc_internal(bytes, alignof(node), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        hash_set_detail::advise_large_array(nodes, bytes);
        // Every byte set marks every node empty: whole lines are written, none is read first, as a
        // loop over the hash words alone would.
        static_assert(hash_set_detail::kEmptyHash == 0xFFFFFFFFu);
        memset(static_cast<void*>(nodes), 0xFF, size_t(count) * sizeof(node));
        return nodes;
    }

    // Moves every live node bitwise into a new array of `count` buckets; returns the old array.
    node* replace_nodes(uint64_t count)
    {
        node* fresh = allocate_nodes(count);
        const uint32_t mask = uint32_t((count - 1) * kUnit);
        rehash_move(fresh, mask);
        node* old = m_Nodes;
        m_Nodes = fresh;
        m_Mask = mask;
        m_Free = grow_threshold(count) - m_Size;
        return old;
    }
    void resize(uint64_t count) { release_nodes(replace_nodes(count)); }

    void shrink_to(uint64_t count)
    {
        count = at_least_minimum(count);
        if (count < bucket_count())
            resize(count);
    }

    // The old array is read in order, the new one written at random: the start of the probe path
    // a few nodes ahead is fetched early, so that its cache miss overlaps the moves before it.
    void rehash_move(node* fresh, uint32_t mask)
    {
        constexpr ptrdiff_t kLookAhead = 8;
        node* end = end_node();
        for (node* n = m_Nodes; n != end; ++n)
        {
            if (end - n > kLookAhead && n[kLookAhead].is_live())
                __builtin_prefetch(node_at(fresh, n[kLookAhead].hash & mask), 1);
            if (n->is_live())
                memcpy(static_cast<void*>(free_slot(fresh, mask, n->hash)), n, sizeof(node));
        }
    }

    // Copy-constructs every live element of `other` under this table's label.
    void rehash_copy(const hash_set& other)
    {
        node* end = other.end_node();
        for (node* n = other.m_Nodes; n != end; ++n)
        {
            if (!n->is_live())
                continue;
            node* slot = free_slot(n->hash);
            AutoLabelConstructor<T>::construct(slot->storage, m_Label, const_cast<const T&>(n->value()));
            slot->hash = n->hash;
        }
    }

    // Content of an empty table from `other`, sized by the source's element count alone.
    void copy_nodes(const hash_set& other)
    {
        if (other.m_Size == 0)
            return;
        const uint64_t count = buckets_for(other.m_Size);
        m_Nodes = allocate_nodes(count);
        m_Mask = uint32_t((count - 1) * kUnit);
        rehash_copy(other);
        m_Size = other.m_Size;
        m_Free = grow_threshold(count) - m_Size;
    }

    // Takes the array of `other` (this table is empty), handing it to this table's root.
    void take_nodes(hash_set& other)
    {
        m_Nodes = other.m_Nodes;
        m_Mask = other.m_Mask;
        m_Size = other.m_Size;
        m_Free = other.m_Free;
        if (owns_nodes())
            transfer_ownership(m_Nodes, other.m_Label, m_Label.rootReference);
        other.reset_to_empty();
    }

    void move_assign_with_matching_labels(hash_set& other)
    {
        delete_nodes();
        m_Hasher = other.m_Hasher;
        m_Equal = other.m_Equal;
        take_nodes(other);
    }

    void erase_node(node* n)
    {
        n->value().~T();
        n->hash = hash_set_detail::kDeletedHash;
        --m_Size;
    }

    void destroy_elements()
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            node* end = end_node();
            for (node* n = m_Nodes; n != end; ++n)
            {
                if (n->is_live())
                    n->value().~T();
            }
        }
    }
    // Destroys the elements and frees the array; the fields are left for the caller to reset.
    void delete_nodes()
    {
        destroy_elements();
        release_nodes(m_Nodes);
    }
    void reset_to_empty()
    {
        m_Nodes = empty_nodes();
        m_Mask = 0;
        m_Size = 0;
        m_Free = 0;
    }
};
} // namespace core
