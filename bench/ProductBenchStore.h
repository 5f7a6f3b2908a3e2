/*
 * Sets up a throwaway store for a products benchmark and fills staging rows for it. Construction
 * points the program's folder at a temporary directory, creates the database there and writes the
 * ini that leads to it, so the object has to exist before a session is started and outlive that
 * session, because the directory goes with it. The stage helper is static and touches only the
 * table it is handed.
 */
#pragma once

#include "AppFolder.h"
#include "DemoStore.h"
#include "ImportSession.h"
#include "Importer.h"
#include "ProductLayout.h"
#include "StoreStatement.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A demo store in a temporary folder that stands for the program's, with zentaflo.ini naming
// it; the products benchmarks start a session on it.
class ProductBenchStore
{
public:
    ProductBenchStore()
    {
        AppFolder::setPath(m_folder.path());
        m_database = m_folder.filePath(QStringLiteral("tienda.fdb"));
        DemoStore::create(m_database, true, true);
        QFile ini(m_folder.filePath(QStringLiteral("zentaflo.ini")));
        // The path is written in the encoding Qt uses for file names.
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Base_Datos]\r\nRuta=" + QFile::encodeName(m_database) + "\r\n");
    }

    QString database() const { return m_database; }

    // Stages a product of the demo layout: catalogue names as given, valid numbers.
    static void stage(StagingTable& table, const QString& key, const QString& description,
                      const QString& group, const QString& division, const QString& brand,
                      const QString& location, const QString& satCode)
    {
        using namespace ProductLayout;
        table.append();
        table.setText(ClaveProducto, key);
        table.setText(Descripcion, description);
        table.setText(DescripcionLarga, description);
        table.setText(Grupo, group);
        table.setText(Medida, QStringLiteral("PZA"));
        table.setText(CodigoBarras, QString());
        table.setText(Ubicacion, location);
        table.setText(TipoProducto, QStringLiteral("INVENTARIO"));
        table.setText(Division, division);
        table.setText(Marca, brand);
        table.setText(MedidaCompra, QStringLiteral("PZA"));
        table.setNumber(Costo, 10.5);
        table.setNumber(IVA, 16);
        table.setNumber(StockMax, 10);
        table.setText(PermitirNegativos, QStringLiteral("S"));
        table.setText(UsoProducto, QStringLiteral("VENTA"));
        table.setText(ClaveSAT, satCode);
        // Past the fixed fields the number and types of the columns depend on the store, so the
        // loop asks each field for its type: integers get 1, the others 15.5.
        for (int field = FixedCount; field < table.fieldCount(); ++field) {
            if (table.fields().at(field).type == FieldType::Integer)
                table.setInteger(field, 1);
            else
                table.setNumber(field, 15.5);
        }
        table.post();
    }

private:
    // Deletes the folder, with the database and the ini in it, when the store object is destroyed.
    QTemporaryDir m_folder;
    QString m_database;
};
