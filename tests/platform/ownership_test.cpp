/*
 * Checks the owning wrappers for COM objects and handles by counting: references through what
 * Release returns, and closes through a counter that the deleter raises.
 */
#include <doctest/doctest.h>

#include <utility>

#include "platform/class_factory.h"
#include "platform/com_ptr.h"
#include "platform/unique_handle.h"

namespace vexa::test {
namespace {

// Release returns the new count, so the pair reads it without changing it.
ULONG ReferencesOf(IUnknown& object) {
    object.AddRef();
    return object.Release();
}

void CountClose(int* closes) {
    ++*closes;
}

TEST_CASE("A ComPtr holds exactly one reference through copies, moves and queries") {
    const auto object = MakeComObject<ClassFactory>(nullptr);
    ComPtr<ClassFactory> copy = object;
    const ComPtr<ClassFactory>& same = copy;
    // A self-assignment must neither lose nor add a reference.
    copy = same;
    CHECK(ReferencesOf(*object) == 2);

    ComPtr<ClassFactory> moved = std::move(copy);
    ComPtr<IUnknown> unknown;
    ComPtr<IDispatch> dispatch;
    CHECK(moved.As(unknown) == S_OK);
    // The second query must release the reference that `unknown` already holds, or the count below
    // would be 4.
    CHECK(moved.As(unknown) == S_OK);
    CHECK(moved.As(dispatch) == E_NOINTERFACE);
    CHECK(ReferencesOf(*object) == 3);

    moved = nullptr;
    unknown.Reset();
    CHECK(ReferencesOf(*object) == 1);
}

TEST_CASE("A unique resource is closed once, by its last owner") {
    using Counted = UniqueResource<int*, CountClose>;
    int first = 0;
    int second = 0;
    {
        Counted owner(&first);
        Counted other(&second);
        // The assignment closes the resource that `other` held and hands over the first one
        // unclosed.
        other = std::move(owner);
        CHECK(first == 0);
        CHECK(second == 1);
    }
    CHECK(first == 1);
    CHECK(second == 1);
    CHECK_FALSE(UniqueHandle(INVALID_HANDLE_VALUE));
}

}  // namespace
}  // namespace vexa::test
