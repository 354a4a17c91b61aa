#include "support/filter_graph/reconnection.h"

#include <doctest/doctest.h>

#include <array>

#include "support/media_types/frame_timing.h"
#include "tests/support/filter_graph/test_graph.h"

namespace vexa::test {
namespace {

// The source feeds a splitter, whose two branches join again in a mixer, which feeds the sink.
struct Diamond : TestGraph {
    Diamond() {
        const auto type = VideoWithFrameTime(100);
        Connect(output, splitter.inputs[0], type);
        Connect(splitter.outputs[0], mixer.inputs[0], type);
        Connect(splitter.outputs[2], mixer.inputs[1], type);
        Connect(mixer.outputs[0], sink.inputs[0], type);
    }

    TestFilter& source = Add(L"Source", 0, 1);
    TestFilter& splitter = Add(L"Splitter", 1, 3);
    TestFilter& mixer = Add(L"Mixer", 2, 1);
    TestFilter& sink = Add(L"Sink", 1, 0);
    TestPin& output = source.outputs[0];
    CMediaTypeHolder newType = VideoWithFrameTime(200);
};

TEST_CASE_FIXTURE(Diamond, "A snapshot lists each connection once, depth first") {
    splitter.losesSyncOnce = true;
    std::array<ConnectionEntry, 4> area;
    size_t count = 0;
    CHECK(BeginConnectionSnapshot(&output, std::span(area).first(3), count) == kSnapshotFull);
    REQUIRE(BeginConnectionSnapshot(&output, area, count) == S_OK);
    REQUIRE(count == 4);
    const std::array pins = {&output, &splitter.outputs[0], &mixer.outputs[0], &splitter.outputs[2]};
    for (size_t i = 0; i < count; ++i) {
        CHECK(area[i].pin.Get() == pins[i]);
        CHECK(area[i].peer.Get() == pins[i]->peer);
    }
    ReleaseSnapshot(area);
    CHECK_FALSE(area.back().peerFilter);
    CHECK(DisconnectSnapshot({}) == E_POINTER);
    CHECK(ReconnectSnapshot(graph.Get(), nullptr, std::span(area).first(0)) == E_INVALIDARG);
}

TEST_CASE_FIXTURE(Diamond, "A new media type reaches the sink, and the graph ends in the state it was in") {
    SUBCASE("stopped") {}
    SUBCASE("paused") {
        control->Pause();
    }
    SUBCASE("running") {
        control->Run();
    }
    const FILTER_STATE state = sink.state;

    CHECK(ReconnectViaGraph(graph.Get(), &output, &newType) == S_OK);
    CHECK(GetAvgTimePerFrame(sink.inputs[0].type) == 200);
    CHECK(GetAvgTimePerFrame(mixer.inputs[1].type) == 200);
    CHECK(sink.inputs[0].connections == 2);
    CHECK(sink.state == state);
    CHECK(sink.stops == (state == State_Stopped ? 0 : 1));
}

TEST_CASE_FIXTURE(Diamond, "A reconnection that goes wrong says so and runs the graph again") {
    REQUIRE(SUCCEEDED(control->Run()));
    SUBCASE("a connection cannot be restored") {
        mixer.inputs[0].refuses = true;
        CHECK(FAILED(ReconnectFilterPins(graph.Get(), &output, &newType)));
        CHECK(mixer.inputs[1].peer == &splitter.outputs[2]);
    }
    SUBCASE("the pin has no filter") {
        TestPin& orphan = Add(nullptr, 0, 1).outputs[0];
        orphan.hidesOwner = true;
        CHECK(ReconnectFilterPins(graph.Get(), &orphan, &newType) == E_FAIL);
    }
    SUBCASE("the snapshot is full") {
        TestFilter& wide = Add(L"Wide", 1, kMaxSnapshotConnections);
        for (TestPin& pin : wide.outputs) pin.peer = &sink.inputs[0];
        splitter.outputs[1].peer = &wide.inputs[0];
        CHECK(ReconnectFilterPins(graph.Get(), &output, &newType) == kSnapshotFull);
        CHECK(output.connections == 1);
        splitter.outputs[1].peer = nullptr;
    }
    CHECK(output.peer == &splitter.inputs[0]);
    CHECK(sink.stops == 1);
    CHECK(sink.state == State_Running);
}

TEST_CASE_FIXTURE(Diamond, "A graph that does not start again after a reconnection is reported") {
    REQUIRE(SUCCEEDED(control->Pause()));
    mixer.refusesToStart = true;
    CHECK(ReconnectFilterPins(graph.Get(), &output, &newType) == E_ACCESSDENIED);
    CHECK(sink.inputs[0].connections == 2);
}

TEST_CASE_FIXTURE(Diamond, "A refused type falls back on the graph's own way to connect") {
    const CMediaTypeHolder refused;
    CHECK(ReconnectFilterPins(graph.Get(), &output, &refused) == S_OK);
    CHECK(output.connections == 2);
    CHECK(GetAvgTimePerFrame(output.type) == 100);
}

TEST_CASE_FIXTURE(Diamond, "Reconnection touches nothing upstream, and nothing at all for an unconnected pin") {
    CHECK(ReconnectFilterPins(graph.Get(), &splitter.outputs[1], &newType) == S_OK);
    CHECK(ReconnectFromPin(nullptr, &splitter.outputs[1]) == S_OK);
    CHECK(ReconnectFromPin(&source, &output) == E_UNEXPECTED);
    CHECK(ReconnectViaGraph(&source, &output, nullptr) == E_NOINTERFACE);
    CHECK(ReconnectFilterPins(graph.Get(), nullptr, nullptr) == E_POINTER);

    CHECK(ReconnectFromPin(graph.Get(), &mixer.outputs[0]) == S_OK);
    CHECK(sink.inputs[0].connections == 2);
    CHECK(mixer.inputs[0].connections == 1);
}

}  // namespace
}  // namespace vexa::test
