#pragma once

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// An ordered list of (name, owned object) entries: keeps insertion order, allows duplicate names, never sorts.
// Look-up by name ignores letter case and takes the first match. With NameField given, an entry's name is that field
// of its object, read there rather than kept twice: a zone's list of a million records saves a text per record.
template <typename T, QString T::*NameField = nullptr>
class NamedObjectList {
    struct EntryWithName {
        QString name;
        std::unique_ptr<T> object;
    };
    struct EntryOfObject {
        std::unique_ptr<T> object;
    };
    static constexpr bool NamedByObject = NameField != nullptr;

public:
    using Entry = std::conditional_t<NamedByObject, EntryOfObject, EntryWithName>;

    int count() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    T* at(int index) const { return m_entries.at(static_cast<size_t>(index)).object.get(); }
    const QString& nameAt(int index) const { return nameOf(m_entries.at(static_cast<size_t>(index))); }

    void reserve(int count) { m_entries.reserve(static_cast<size_t>(count)); }
    T* append(const QString& name, std::unique_ptr<T> object)
        requires(!NamedByObject)
    {
        T* raw = object.get();
        m_entries.push_back(Entry{name, std::move(object)});
        return raw;
    }
    T* append(std::unique_ptr<T> object)
        requires NamedByObject
    {
        T* raw = object.get();
        m_entries.push_back(Entry{std::move(object)});
        return raw;
    }

    // Frees the object at index and closes the gap.
    void removeAt(int index) { m_entries.erase(m_entries.begin() + index); }

    // Frees every object, then empties the list.
    void clear() { m_entries.clear(); }

    // Position of the first entry whose name equals name ignoring case, or -1.
    int indexOfName(const QString& name) const {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (nameOf(m_entries[i]).compare(name, Qt::CaseInsensitive) == 0) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Position of object, or -1.
    int indexOf(const T* object) const {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].object.get() == object) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    template <typename Predicate>
    void removeIf(Predicate predicate) {
        std::erase_if(m_entries, [&](const Entry& entry) { return predicate(*entry.object); });
    }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    static const QString& nameOf(const Entry& entry) {
        if constexpr (NamedByObject) {
            return entry.object.get()->*NameField;
        } else {
            return entry.name;
        }
    }

    std::vector<Entry> m_entries;
};
