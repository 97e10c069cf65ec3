/*
 * Builds the names, paths and error names that the server and its clients must agree on.
 * Application, class and run texts pass through one filter that makes them valid name elements,
 * and the separators are added only afterwards, so a dot or slash inside a text cannot add an
 * element.
 */
#include "Automation_BusNames.h"

#include <QStringList>
#include <QUuid>

namespace {

const char* const kErrorPrefix = "zelvorin.Automation.Error.";

// Bus and interface name elements: ASCII letters, digits and "_", not starting with a digit,
// never empty. Bus names also allow "-", interfaces do not; "_" serves both.
QString nameElement(const QString& text)
{
    QString element;
    element.reserve(text.size() + 1);
    for (const QChar c : text) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('_');
        element += allowed ? c : QLatin1Char('_');
    }
    // By now only ASCII is left, so "3D-View", already "3D_View", becomes "_3D_View", and an empty
    // text becomes "_".
    if (element.isEmpty() || element.front().isDigit())
        element.prepend(QLatin1Char('_'));
    return element;
}

} // namespace

namespace Automation_BusNames {

QString factoryPath()
{
    return QStringLiteral("/ClassFactory");
}

QString factoryInterface()
{
    return QStringLiteral("zelvorin.Automation.ClassFactory");
}

QString serviceName(const QString& applicationName, const QString& className)
{
    return nameElement(applicationName) + QLatin1Char('.') + nameElement(className);
}

QString byHandName(const QString& applicationName)
{
    return nameElement(applicationName) + QStringLiteral(".ByHand");
}

QString interfaceName(const QString& applicationName, const QString& className)
{
    return nameElement(applicationName) + QStringLiteral(".I") + nameElement(className);
}

QString objectPath(const QString& className, const QString& run, quint64 serial)
{
    // The serial needs no filter: path elements, unlike interface name elements, may start with a
    // digit.
    return QLatin1Char('/') + nameElement(className) + QLatin1Char('/') + nameElement(run) + QLatin1Char('/')
        + QString::number(serial);
}

QString newRun()
{
    // Id128 writes the digits without braces or hyphens, and the leading letter keeps
    // nameElement() from changing the run in objectPath().
    return QLatin1Char('r') + QUuid::createUuid().toString(QUuid::Id128);
}

QString errorName(Error error)
{
    // Indexed by the value of Error, so the order must match the enum: NotOwner is 4 and picks the
    // fifth entry.
    static constexpr const char* kSuffixes[] = {"UnknownClass", "ClassNotOffered", "CreationFailed", "UnknownObject",
                                                "NotOwner",     "NotAnswered",     "Ending",        "Starting"};
    return QLatin1String(kErrorPrefix) + QLatin1String(kSuffixes[int(error)]);
}

} // namespace Automation_BusNames
