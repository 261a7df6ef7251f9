#pragma once

#include "api/ChangeTypes.h"

#include <QAbstractTableModel>

#include <vector>

// The RRsets and zone settings one applied change wrote, one row each, in the words of the import's preview: what
// changed, the name and type, and the TTL and records before and after (records out of service marked so, the
// RRset's comment after them). Settings follow the RRsets, with "setting" as their type.
class ChangeDiffModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ChangeColumn, NameColumn, TypeColumn, BeforeColumn, AfterColumn, ColumnCount };

    explicit ChangeDiffModel(QObject* parent = nullptr);

    void setChange(const std::vector<api::RRsetChange>& rrsets, const std::vector<api::SettingChange>& settings);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A side of an RRset as one line: "TTL: record | record (disabled); comment: text"; empty where it is absent.
    static QString sideText(const api::RRsetState& state);

private:
    QString rrsetCell(const api::RRsetChange& change, int column) const;
    QString settingCell(const api::SettingChange& change, int column) const;
    static QString changeWord(bool before, bool after);

    std::vector<api::RRsetChange> m_rrsets;
    std::vector<api::SettingChange> m_settings;
};
