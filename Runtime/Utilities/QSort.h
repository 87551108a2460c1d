#pragma once
// The engine's introspective quicksort. QSort partitions in two ways; QSortFast in three ways
// (elements equal to the pivot are gathered beside it and leave both sides), which pays off when
// many keys are equal. Both are unstable, allocate nothing and recurse only into the smaller side,
// so the stack stays logarithmic. A depth budget that shrinks to three quarters at every step
// turns an input that defeats the pivot choice over to heap sort; ranges of fewer than 32
// elements are insertion-sorted.
//
// Any thread may sort; a sort touches only its own range.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

namespace qsort_internal
{
constexpr ptrdiff_t kInsertionSortThreshold = 32;
// Up to this index of the last element the pivot is the median of three, beyond it Tukey's ninther.
constexpr ptrdiff_t kNintherThreshold = 64;

template <typename It>
inline void SwapElements(It a, It b)
{
    using std::swap;
    swap(*a, *b);
}

// Orders *a, *b, *c so that the median lands in b.
template <typename It, typename Less>
inline void SortThree(It a, It b, It c, Less& less)
{
    if (less(*b, *a))
        SwapElements(a, b);
    if (less(*c, *b))
    {
        SwapElements(b, c);
        if (less(*b, *a))
            SwapElements(a, b);
    }
}

// `n` is the index of the last element (count - 1). Leaves the pivot at last_element.
template <typename It, typename Less>
void FindAndMovePivotToLastPosition(It first, It last_element, ptrdiff_t n, Less& less)
{
    const It mid = first + n / 2;
    if (n <= kNintherThreshold)
    {
        SortThree(first, mid, last_element, less);
    }
    else
    {
        const ptrdiff_t s = n / 8;
        SortThree(first, first + s, first + 2 * s, less);
        SortThree(mid - s, mid, mid + s, less);
        SortThree(last_element - 2 * s, last_element - s, last_element, less);
        SortThree(first + s, mid, last_element - s, less);
    }
    SwapElements(mid, last_element);
}

// Holds each element and shifts its greater predecessors up: the same comparisons and result as
// moving it down by adjacent swaps, with one move per step instead of three.
template <typename It, typename Less>
void InsertionSort(It first, It last, Less& less)
{
    for (It i = first + 1; i < last; ++i)
    {
        if (!less(*i, *(i - 1)))
            continue;
        typename std::iterator_traits<It>::value_type element = std::move(*i);
        It hole = i;
        do
        {
            *hole = std::move(*(hole - 1));
            --hole;
        } while (hole != first && less(element, *(hole - 1)));
        *hole = std::move(element);
    }
}

template <typename It, typename Less>
void HeapSort(It first, It last, Less& less)
{
    std::make_heap(first, last, less);
    std::sort_heap(first, last, less);
}

// What is left once partitioning stops: heap sort when the budget ran out on a large range.
template <typename It, typename Less>
void FinishRange(It first, It last, Less& less)
{
    const ptrdiff_t count = last - first;
    if (count >= kInsertionSortThreshold)
        HeapSort(first, last, less);
    else if (count >= 2)
        InsertionSort(first, last, less);
}

template <typename Budget>
constexpr Budget ContinuingBudget(Budget budget)
{
    return budget / 2 + budget / 4;
}

// The two sides left by one partitioning step: [first, leftEnd) and [rightBegin, last).
template <typename It>
struct Partition
{
    It leftEnd;
    It rightBegin;
};

// Small plain pivots are compared from a local copy, which the compiler keeps in a register; the
// pivot does not move while it is compared.
template <typename It>
using PivotHolder = std::conditional_t<std::is_trivially_copyable_v<typename std::iterator_traits<It>::value_type> &&
                                           sizeof(typename std::iterator_traits<It>::value_type) <= 2 * sizeof(void*),
                                       typename std::iterator_traits<It>::value_type,
                                       const typename std::iterator_traits<It>::value_type&>;

// The scans of one partitioning step over [first, first + n] with the pivot at first + n; returns
// where the left scan stopped last. The left scan stops at the pivot at the latest, the right scan
// at `first`. After the first exchange the element at the left position is not greater than the
// pivot, so later right scans stop there without testing the position.
template <typename It, typename Less, typename Exchange>
It ScanAndExchange(It first, ptrdiff_t n, Less& less, Exchange exchange)
{
    const PivotHolder<It> pivot = first[n];
    It left = first;
    It right = first + (n - 1);
    while (less(*left, pivot))
        ++left;
    while (less(pivot, *right))
    {
        if (right == first)
            break;
        --right;
    }
    while (left < right)
    {
        exchange(left, right);
        ++left;
        while (less(*left, pivot))
            ++left;
        --right;
        while (less(pivot, *right))
            --right;
    }
    return left;
}

// Two-way partition of [first, last) around the pivot at last - 1; the pivot ends in its place.
template <typename It, typename Less>
Partition<It> PartitionTwoWay(It first, It last, Less& less)
{
    const ptrdiff_t n = last - first - 1;
    FindAndMovePivotToLastPosition(first, first + n, n, less);
    const It left = ScanAndExchange(first, n, less, [](It a, It b) { SwapElements(a, b); });
    SwapElements(left, first + n);
    return {left, left + 1};
}

// Three-way partition (Bentley and Sedgewick): equal elements met during the scan are parked at
// both ends and swapped next to the pivot afterwards, all but the innermost one of each end, which
// stays on its side. The equal run around the pivot belongs to neither side.
template <typename It, typename Less, typename Equals>
Partition<It> PartitionThreeWay(It first, It last, Less& less, Equals& equals)
{
    const ptrdiff_t n = last - first - 1;
    FindAndMovePivotToLastPosition(first, first + n, n, less);
    const It pivot = first + n;
    ptrdiff_t leftEqual = -1; // the last element of the equal block at the start
    ptrdiff_t rightEqual = n; // the first element of the equal block before the pivot
    // Parking keeps every element at or before the left position no greater than the pivot.
    const It left = ScanAndExchange(first, n, less,
                                    [&](It a, It b)
                                    {
                                        SwapElements(a, b);
                                        if (equals(*a, *pivot))
                                            SwapElements(first + ++leftEqual, a);
                                        if (equals(*pivot, *b))
                                            SwapElements(b, first + --rightEqual);
                                    });
    SwapElements(left, pivot);
    ptrdiff_t leftEnd = left - first;
    ptrdiff_t rightBegin = leftEnd + 1;
    for (ptrdiff_t k = 0; k < leftEqual; ++k)
        SwapElements(first + k, first + --leftEnd);
    for (ptrdiff_t k = n - 1; k > rightEqual; --k)
        SwapElements(first + rightBegin++, first + k);
    return {first + leftEnd, first + rightBegin};
}

// The partition loop shared by every flavour and by the job bodies: `partition` splits a range,
// `sortSmaller(first, last)` takes the smaller side. The larger side continues here.
template <typename It, typename Budget, typename Partitioner, typename SmallerSide, typename Less>
void PartitionLoop(It first, It last, Budget budget, Partitioner& partition, SmallerSide& sortSmaller, Less& less)
{
    while (budget > 0 && last - first >= kInsertionSortThreshold)
    {
        const Partition<It> sides = partition(first, last);
        budget = ContinuingBudget(budget);
        if (sides.leftEnd - first <= last - sides.rightBegin)
        {
            sortSmaller(first, sides.leftEnd);
            first = sides.rightBegin;
        }
        else
        {
            sortSmaller(sides.rightBegin, last);
            last = sides.leftEnd;
        }
    }
    FinishRange(first, last, less);
}

template <typename It, typename Budget, typename Less>
void QSort(It first, It last, Budget budget, Less less)
{
    auto partition = [&less](It a, It b) { return PartitionTwoWay(a, b, less); };
    auto smaller = [&less](It a, It b) { QSort(a, b, static_cast<Budget>(b - a), less); };
    PartitionLoop(first, last, budget, partition, smaller, less);
}

template <typename It, typename Budget, typename Less, typename Equals>
void QSortFast(It first, It last, Budget budget, Less less, Equals equals)
{
    auto partition = [&less, &equals](It a, It b) { return PartitionThreeWay(a, b, less, equals); };
    auto smaller = [&less, &equals](It a, It b) { QSortFast(a, b, static_cast<Budget>(b - a), less, equals); };
    PartitionLoop(first, last, budget, partition, smaller, less);
}
} // namespace qsort_internal

// Sorts [first, last) by `less` with the full depth budget.
template <typename It, typename Less>
void QSortSingleThreaded(It first, It last, Less less)
{
    qsort_internal::QSort(first, last, static_cast<ptrdiff_t>(last - first), less);
}

// The three-way flavour: `equals` must agree with `less` (neither is less than the other).
template <typename It, typename Less, typename Equals>
void QSortFastSingleThreaded(It first, It last, Less less, Equals equals)
{
    qsort_internal::QSortFast(first, last, static_cast<ptrdiff_t>(last - first), less, equals);
}
