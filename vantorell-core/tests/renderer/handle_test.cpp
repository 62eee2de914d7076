// The owning handles: every reference taken is given back exactly once.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "renderer/webgpu/handle.h"

namespace vantorell::gpu {
namespace {

// references starts at 1 because adopt takes over an existing reference without adding one.
// releases counts each call of release, so a reference given back twice shows as 2.
struct FakeObject {
    int references = 1;
    int releases = 0;
};
using Raw = FakeObject*;
// add_ref and release are the two functions Handle is instantiated with below; the tests read
// their effect only through the counts on FakeObject.
void add_ref(Raw object) { ++object->references; }
void release(Raw object) {
    --object->references;
    ++object->releases;
}
using FakeHandle = Handle<Raw, add_ref, release>;

TEST(HandleTest, AdoptingTakesOverTheReferenceAndDestructionGivesItBack) {
    FakeObject object;
    {
        FakeHandle handle = FakeHandle::adopt(&object);
        EXPECT_EQ(object.references, 1);
        EXPECT_TRUE(handle);
    }
    EXPECT_EQ(object.references, 0);
    EXPECT_EQ(object.releases, 1);
}

// Counts traced: adopt leaves 1, the copy makes 2, the move passes the reference on and leaves 2,
// three more copies in the vector make 5, and leaving the scope gives back all five.
TEST(HandleTest, CopiesShareAndMovesHandOver) {
    FakeObject object;
    {
        FakeHandle first = FakeHandle::adopt(&object);
        FakeHandle copy = first;
        EXPECT_EQ(object.references, 2);
        FakeHandle moved = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(object.references, 2);
        std::vector<FakeHandle> held(3, copy);
        EXPECT_EQ(object.references, 5);
    }
    EXPECT_EQ(object.references, 0);
}

TEST(HandleTest, ReassignmentReleasesTheOldObjectOnce) {
    FakeObject a;
    FakeObject b;
    FakeHandle handle = FakeHandle::adopt(&a);
    handle = FakeHandle::adopt(&b);
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(a.releases, 1);
    // b must stay at 1 here: a self-assignment that released the old object before taking a
    // reference on the new one would bring it to 0.
    handle = handle;  // self-assignment keeps the reference
    EXPECT_EQ(b.references, 1);
    handle = nullptr;
    EXPECT_EQ(b.references, 0);
}

// There is no FakeObject here, so add_ref or release on the empty handle would dereference null;
// copying and destroying it must call neither.
TEST(HandleTest, AnEmptyHandleReleasesNothing) {
    FakeHandle empty;
    FakeHandle copy = empty;
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy.get(), nullptr);
}

}  // namespace
}  // namespace vantorell::gpu
