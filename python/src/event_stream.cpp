// Reading a run's events a slice at a time.
#include "event_stream.h"

#include "draw/paint.h"
#include "frame/source_loader.h"

namespace py = pybind11;

namespace kospel::python {

namespace {

// Steps a slice: few enough that a slice's events are a small fraction of a
// megabyte, many enough that resuming costs nothing beside them.
constexpr uint64_t SliceSteps = 512;

// The kinds that draw in the drawing colour, which their events carry: the
// drawing kinds but those that clear or choose colours.
constexpr uint64_t InkKinds =
    DrawingKinds & ~(kind_bit(EventKind::Cls) | kind_bit(EventKind::Fg) | kind_bit(EventKind::Bg));

}  // namespace

bool IteratorKeys::take_key() {
    PyObject* key = PyIter_Next(iterator_.ptr());
    if (key != nullptr) {
        Py_DECREF(key);
        return true;
    }
    if (PyErr_Occurred() != nullptr) throw py::error_already_set();
    return false;
}

EventStream::EventStream(py::bytes source, const DriveSettings& settings, const py::object& keys, py::object make_event,
                         py::object make_turtle)
    : source_(std::move(source)), make_event_(std::move(make_event)), make_turtle_(std::move(make_turtle)) {
    char* data = nullptr;
    Py_ssize_t length = 0;
    if (PyBytes_AsStringAndSize(source_.ptr(), &data, &length) != 0) throw py::error_already_set();
    bytes_ = reinterpret_cast<const unsigned char*>(data);
    size_ = static_cast<std::size_t>(length);
    if (keys.is_none()) keys_ = std::make_unique<EveryKey>();
    else keys_ = std::make_unique<IteratorKeys>(keys);
    output_ = std::make_unique<DrivenOutput>(std::initializer_list<Output*>{&held_}, settings);
    run_ = make_run(*output_);
    driver_ = std::make_unique<Driver>(*run_, *output_, bytes_, size_, settings, *keys_);
    places_ = std::make_unique<TextPlaces>(bytes_, size_);
    colours_ = std::make_unique<Screen>();
    for (int kind = 0; kind < EventKindCount; ++kind) {
        kind_names_[kind] = py::str(EventNames[kind]);
        for (const EventField* field = EventFields[kind]; field->name != nullptr; ++field)
            field_names_[kind].push_back(py::str(field->name));
    }
}

SourcePlace EventStream::place_of(int loaded_index) {
    if (loaded_index < 0) return SourcePlace{0, 0};
    const std::size_t index = static_cast<std::size_t>(loaded_index);
    if (index >= place_cache_.size()) place_cache_.resize(index + 1, SourcePlace{0, 0});
    SourcePlace& place = place_cache_[index];
    if (place.line == 0) place = places_->place_of(source_offset_of(*run_, loaded_index));
    return place;
}

py::object EventStream::event_object(const Event& event) {
    const int kind = static_cast<int>(event.kind);
    Value numbers[MaxEventNumbers];
    event_numbers(event, numbers);
    const char* name = event_name(event);
    py::dict fields;
    int number = 0;
    int field = 0;
    for (const EventField* spec = EventFields[kind]; spec->name != nullptr; ++spec, ++field) {
        const py::object& key = field_names_[kind][static_cast<std::size_t>(field)];
        if (spec->is_name) {
            // Names hold any bytes but white space; the ones that are not
            // UTF-8 come through as surrogates, as the file system's do.
            const std::string_view text(name != nullptr ? name : "");
            PyObject* decoded =
                PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
            if (decoded == nullptr) throw py::error_already_set();
            fields[key] = py::reinterpret_steal<py::object>(decoded);
        } else {
            fields[key] = py::int_(numbers[number++]);
        }
    }
    // The screen's clearing as the program starts stands at no place.
    const SourcePlace place = event.where.end > event.where.start ? place_of(event.where.start) : SourcePlace{0, 0};
    const TurtleState& t = event.turtle;
    py::object turtle = make_turtle_(t.x, t.y, t.heading, t.pen_down != 0);
    // The events are made in the run's order, so the screen's rule for FG
    // (any value outside the palette selects 15) follows the colour along.
    if (event.kind == EventKind::Fg) colours_->set_colour(event.fg.colour);
    py::object colour = (kind_bit(event.kind) & InkKinds) != 0 ? py::object(py::int_(colours_->colour())) : py::none();
    return make_event_(kind_names_[kind], std::move(fields), place.line, place.column, std::move(turtle),
                       std::move(colour));
}

py::object EventStream::next() {
    if (busy_) throw std::runtime_error("these events are being read by another thread");
    std::vector<Event>& held = held_.events();
    while (next_ == held.size()) {
        if (done_) throw py::stop_iteration();
        held.clear();
        next_ = 0;
        busy_ = true;
        try {
            if (!started_) {
                started_ = true;
                driver_->start();
            } else {
                driver_->advance(SliceSteps);
            }
        } catch (...) {
            busy_ = false;
            done_ = true;
            throw;
        }
        busy_ = false;
        if (driver_->stopped()) {
            driver_->finish_outputs();
            done_ = true;
        }
    }
    py::object event = event_object(held[next_++]);
    ++given_;
    return event;
}

}  // namespace kospel::python
