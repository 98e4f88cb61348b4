#pragma once

#include "entitycore/colorhandler.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace shared {

class ColorManagerPrivate;

/*!
 * The process-wide colour scheme: one drawing style per kind of diagram element, loaded from a
 * JSON scheme file. Created on first use, never deleted, used on the GUI thread only.
 */
class ColorManager : public QObject
{
    Q_OBJECT

public:
    enum HandledColors
    {
        Unhandled = -1,

        FunctionRegular = 0,
        FunctionRoot = 1,
        FunctionPartial = 2,
        FunctionType = 3,
        Iface = 4,
        Connection = 5,
        Comment = 6,
        ConnectionGroup = 7,
        IfaceGroup = 8,
        ConnectionFlow = 9,
        FunctionScale = 10,
        FunctionHighlighted = 11,
        ConnectionHighlighted = 12,
        FunctionTypeHighlighted = 13,

        InstanceLine = 1001,
        InstanceErrorLine = 1002,
        InstanceHead = 1003,
        InstanceEnd = 1004,
        MessageRegular = 1011,
        MessageError = 1012,
        Action = 1021,
        CommentMsc = 1031,
        Condition = 1041,
        CoRegion = 1051,
        Timer = 1061,
        Chart = 1071,

        Node = 10001,
        Partition = 10002,
        BusConnection = 10003,
        Device = 10004,
    };
    Q_ENUM(HandledColors)

    static const QString defaultColorschemeFileName;

    // Runs the start-up load; instance() is the one that the editors share.
    explicit ColorManager(QObject *parent = nullptr);
    ~ColorManager() override;

    // Created without parent on the first call, which runs the start-up load.
    static ColorManager *instance();

    // Loads a scheme file. The table changes only when the whole load succeeds; a file that
    // lists some kinds keeps the others as they were.
    bool setSourceFile(const QString &path);
    // Writes the table in the current entry form through an atomic save, with the entries of
    // kinds this version does not know as they were read. The scheme file loaded last, changed
    // on disk since, is not written over unseen: see changedOnDisk().
    bool save(const QString &path) const;

    // Shares the table's record: a change made through the copy changes the scheme.
    ColorHandler colorsForItem(HandledColors kind) const;
    QList<HandledColors> handledColors() const;
    static QString handledColorTypeName(HandledColors kind);

    QString sourceFile() const;
    // Why the last setSourceFile() or save() failed; empty after a success.
    QString errorString() const;
    // Whether the last save() was refused because the scheme file loaded last was changed on disk
    // since: nothing was written. The next save() writes over the change refused, unless the file
    // has changed again.
    bool changedOnDisk() const;
    // The scheme file that the settings name when it could not be loaded at start-up (the
    // built-in scheme is then in force); empty otherwise.
    QString unloadedFile() const;
    static QString defaultColorsResourceFile();
    // The user's copy of the built-in scheme, created when missing; empty when it cannot be.
    QString prepareDefaultSource() const;

Q_SIGNALS:
    void colorsUpdated();

private:
    void loadAtStartup();
    bool loadSourceFile(const QString &path);

    std::unique_ptr<ColorManagerPrivate> const d;
};

} // namespace shared
