#pragma once
// core::function and core::mutable_function: type-erased callables whose callable lives in a block
// allocated under the function's memory label (kMemTempAlloc unless one is given). They hold their
// callable through a unique pointer, so they can be moved but not copied.
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/UniquePtr.h"

namespace core
{
namespace function_detail
{
// The held callable. core::function dispatches through a const call, core::mutable_function
// through a non-const one, so that a mutable functor can change its own state when called.
template <bool Mutable, typename R, typename... Args>
class IDispatch;

template <typename R, typename... Args>
class IDispatch<false, R, Args...>
{
public:
    virtual ~IDispatch() = default;
    virtual R Dispatch(Args... args) const = 0;
};

template <typename R, typename... Args>
class IDispatch<true, R, Args...>
{
public:
    virtual ~IDispatch() = default;
    virtual R Dispatch(Args... args) = 0;
};

template <typename F, bool Mutable, typename R, typename... Args>
class DispatchT;

template <typename F, typename R, typename... Args>
class DispatchT<F, false, R, Args...> final : public IDispatch<false, R, Args...>
{
public:
    template <typename U>
    explicit DispatchT(U&& callable) : m_Callable(std::forward<U>(callable))
    {
    }
    R Dispatch(Args... args) const override { return std::invoke(m_Callable, std::forward<Args>(args)...); }

private:
    F m_Callable;
};

template <typename F, typename R, typename... Args>
class DispatchT<F, true, R, Args...> final : public IDispatch<true, R, Args...>
{
public:
    template <typename U>
    explicit DispatchT(U&& callable) : m_Callable(std::forward<U>(callable))
    {
    }
    R Dispatch(Args... args) override { return std::invoke(m_Callable, std::forward<Args>(args)...); }

private:
    F m_Callable;
};

template <typename Signature, bool Mutable>
class basic_function;

template <typename R, typename... Args, bool Mutable>
class basic_function<R(Args...), Mutable>
{
    typedef function_detail::IDispatch<Mutable, R, Args...> Dispatcher;

    template <typename F>
    static constexpr bool kIsCallable = std::conjunction_v<
        std::negation<std::is_same<std::remove_cvref_t<F>, basic_function>>,
        std::is_invocable_r<R, std::conditional_t<Mutable, std::decay_t<F>&, const std::decay_t<F>&>, Args...>>;

public:
    basic_function() : m_Label(kMemTempAlloc) {}
    explicit basic_function(const MemLabelId& label) : m_Label(label) {}

    template <typename F>
    requires kIsCallable<F> basic_function(F&& callable, const MemLabelId& label = kMemTempAlloc)
        : m_Dispatch(Wrap(std::forward<F>(callable), label)), m_Label(label)
    {
    }

    // Re-homes a function under another label (a container constructing its element): the new
    // block holds the moved-in function, whose own callable stays where it was.
    basic_function(basic_function&& other, const MemLabelId& label) : m_Label(label)
    {
        // Wrapping nothing would make an empty function look callable.
        if (other)
            m_Dispatch = Wrap(std::move(other), label);
    }

    basic_function(basic_function&& other) noexcept = default;

    // Takes over the callable; this function keeps its own label for later assignments.
    basic_function& operator=(basic_function&& other) noexcept
    {
        m_Dispatch = std::move(other.m_Dispatch);
        return *this;
    }

    // Replaces the callable by a new one allocated under this function's label.
    template <typename F>
    requires kIsCallable<F> basic_function& operator=(F&& callable)
    {
        m_Dispatch = Wrap(std::forward<F>(callable), m_Label);
        return *this;
    }

    basic_function(const basic_function&) = delete;
    basic_function& operator=(const basic_function&) = delete;

    R operator()(Args... args) const requires(!Mutable) { return m_Dispatch->Dispatch(std::forward<Args>(args)...); }
    R operator()(Args... args) requires Mutable { return m_Dispatch->Dispatch(std::forward<Args>(args)...); }

    // True when a callable is held.
    explicit operator bool() const { return static_cast<bool>(m_Dispatch); }
    const MemLabelId& get_memory_label() const { return m_Label; }

private:
    template <typename F>
    static unique_ptr<Dispatcher> Wrap(F&& callable, const MemLabelId& label)
    {
        typedef DispatchT<std::decay_t<F>, Mutable, R, Args...> Holder;
        // 8 bytes suffice for ordinary callables; over-aligned captures get what they need.
        constexpr size_t alignment = alignof(Holder) > 8 ? alignof(Holder) : 8;
        void* block = malloc_internal(sizeof(Holder), alignment, label, kAllocateOptionNone, __FILE__, __LINE__);
        Dispatcher* dispatcher = new (block) Holder(std::forward<F>(callable));
        return unique_ptr<Dispatcher>(dispatcher, label);
    }

    unique_ptr<Dispatcher> m_Dispatch;
    MemLabelId m_Label;
};
} // namespace function_detail

template <typename Signature>
using function = function_detail::basic_function<Signature, false>;

template <typename Signature>
using mutable_function = function_detail::basic_function<Signature, true>;
} // namespace core
