#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// An ordered list of (name, owned object) entries: keeps insertion order, allows duplicate names, never sorts.
// Look-up by name ignores letter case and takes the first match.
template <typename T>
class NamedObjectList {
public:
    struct Entry {
        QString name;
        std::unique_ptr<T> object;
    };

    int count() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    T* at(int index) const { return m_entries.at(static_cast<size_t>(index)).object.get(); }
    const QString& nameAt(int index) const { return m_entries.at(static_cast<size_t>(index)).name; }

    void reserve(int count) { m_entries.reserve(static_cast<size_t>(count)); }
    T* append(const QString& name, std::unique_ptr<T> object) {
        T* raw = object.get();
        m_entries.push_back(Entry{name, std::move(object)});
        return raw;
    }

    // Frees the object at index and closes the gap.
    void removeAt(int index) { m_entries.erase(m_entries.begin() + index); }

    // Frees every object, then empties the list.
    void clear() { m_entries.clear(); }

    // Position of the first entry whose name equals name ignoring case, or -1.
    int indexOfName(const QString& name) const {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0) {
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
    std::vector<Entry> m_entries;
};
