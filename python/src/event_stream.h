// The events of a run, read lazily: the run goes on a slice of steps at a
// time as its reader asks for more, and only the events of the slice being
// read are held, so memory stays the same however long the run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <pybind11/pybind11.h>

#include "draw/screen.h"
#include "driven_run.h"
#include "text_places.h"

namespace kospel::python {

// Every event with its place and turtle, kept until its reader takes it.
class HeldEvents final : public Output {
public:
    HeldEvents() { take_places(true); }
    void take(const Event& event) override { events_.push_back(event); }
    std::vector<Event>& events() { return events_; }

private:
    std::vector<Event> events_;
};

// Takes WAIT's keys from a Python iterator; its end is the end of the keys.
class IteratorKeys final : public KeySource {
public:
    // Any iterable; its iterator is taken here.
    explicit IteratorKeys(const pybind11::object& keys) : iterator_(pybind11::iter(keys)) {}
    bool take_key() override;

private:
    pybind11::object iterator_;
};

// The iterator kospel.events returns. Not to be read from two threads at
// once: the second is refused.
class EventStream {
public:
    // source: the text's bytes; keys: an iterator or None (every WAIT
    // answered at once); make_event(kind, fields, line, column, turtle,
    // colour) and make_turtle(x, y, heading, pen_down) build the Python
    // objects (colour: the drawing colour of an event that draws, or None).
    EventStream(pybind11::bytes source, const DriveSettings& settings, const pybind11::object& keys,
                pybind11::object make_event, pybind11::object make_turtle);

    pybind11::object next();
    bool done() const { return done_; }
    bool started() const { return started_; }
    // The events given so far.
    uint64_t given() const { return given_; }
    const Outcome& outcome() const { return driver_->outcome(); }

private:
    pybind11::object event_object(const Event& event);
    SourcePlace place_of(int loaded_index);

    pybind11::bytes source_;  // kept alive for the run, which reads it
    const unsigned char* bytes_;
    std::size_t size_;
    pybind11::object make_event_;
    pybind11::object make_turtle_;
    std::unique_ptr<KeySource> keys_;
    HeldEvents held_;
    std::unique_ptr<DrivenOutput> output_;
    std::unique_ptr<Run> run_;
    std::unique_ptr<Driver> driver_;
    std::unique_ptr<TextPlaces> places_;
    std::unique_ptr<Screen> colours_;       // only its drawing colour is used: FG's rule is the screen's
    std::vector<SourcePlace> place_cache_;  // by loaded index; line 0 when not yet known
    pybind11::object kind_names_[EventKindCount];
    std::vector<pybind11::object> field_names_[EventKindCount];
    std::size_t next_ = 0;  // the next held event to give
    uint64_t given_ = 0;
    bool started_ = false;
    bool done_ = false;
    bool busy_ = false;  // a thread is reading; the run is going on without the lock
};

}  // namespace kospel::python
